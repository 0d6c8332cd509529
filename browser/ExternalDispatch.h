#pragma once

#include <QString>
#include <QStringView>

// The object that page scripts see as window.external: one read-only property, "xxyyzz", whose
// value is "Wibble". Reading any other name fails in the page as an unknown name of a dispatch
// object does. The page learns it through a script that the browser runs at document creation
// in every frame, so it answers synchronously while the page is still loading.
class CExternalDispatch
{
public:
    static constexpr int kWibbleId = 12345;
    static constexpr int kUnknownId = -1;

    static QString PropertyName() { return QStringLiteral("xxyyzz"); }
    static QString PropertyValue() { return QStringLiteral("Wibble"); }

    // The dispatch id of a name: kWibbleId for the one property, kUnknownId for any other.
    // Letter case is significant; full-width and ASCII forms of a character are the same.
    int IdOfName(QStringView name) const;

    // The script that replaces window.external in a document.
    QString Script() const;
};
