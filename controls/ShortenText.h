#pragma once

#include <QString>

// Cuts a caption to fit a budget of maxBytes bytes of its GB18030 form (the GBK byte count for
// every GBK character). A text within the budget comes back unchanged; a longer one keeps whole
// characters up to maxBytes - 2 bytes or just past it, followed by "..". Never splits a
// character.
QString ShortenText(const QString& text, int maxBytes);
