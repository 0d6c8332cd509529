#pragma once

#include <QString>
#include <QStringView>

// The program's own start documents are addresses of the form "about:<body ...>": the text
// after "about:" is the document itself. The engine treats such an address as an unknown page,
// so the browser shows the text as HTML instead.
namespace InlineDocument
{

// Whether url is such an address ("about:blank" and other about: pages are not).
bool IsInline(QStringView url);
// The HTML text of such an address.
QString Html(QStringView url);

} // namespace InlineDocument
