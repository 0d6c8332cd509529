#include "browser/ExternalDispatch.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace
{

// Full-width forms (U+FF01..U+FF5E) of the printable ASCII characters, as their ASCII twins.
QString NarrowWidth(QStringView name)
{
    QString narrow = name.toString();
    for (QChar& c : narrow) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(static_cast<char16_t>(c.unicode() - 0xFEE0));
    }
    return narrow;
}

} // namespace

int CExternalDispatch::IdOfName(QStringView name) const
{
    return NarrowWidth(name) == PropertyName() ? kWibbleId : kUnknownId;
}

QString CExternalDispatch::Script() const
{
    QJsonObject properties;
    properties.insert(PropertyName(), PropertyValue());
    const QString table =
        QString::fromUtf8(QJsonDocument(properties).toJson(QJsonDocument::Compact));

    // A Proxy answers known names and throws for the rest, as a dispatch object does for a name
    // it does not know; writing a known name is accepted and changes nothing. Symbols are what
    // the engine itself asks (conversions, inspection), not names a page reads, so they answer
    // undefined instead of throwing. The helpers are captured before any page script runs.
    return QStringLiteral(
               "(function () {\n"
               "  'use strict';\n"
               "  var known = %1;\n"
               "  var own = Object.prototype.hasOwnProperty;\n"
               "  var replace = String.prototype.replace;\n"
               "  var narrow = function (name) {\n"
               "    return replace.call(name, /[\\uFF01-\\uFF5E]/g, function (c) {\n"
               "      return String.fromCharCode(c.charCodeAt(0) - 0xFEE0);\n"
               "    });\n"
               "  };\n"
               "  var unknown = function (name) {\n"
               "    return new TypeError(\"Object doesn't support property or method '\" +\n"
               "                         name + \"'\");\n"
               "  };\n"
               "  var external = new Proxy(Object.create(null), {\n"
               "    get: function (target, name) {\n"
               "      if (typeof name === 'symbol') return undefined;\n"
               "      var key = narrow(name);\n"
               "      if (own.call(known, key)) return known[key];\n"
               "      throw unknown(name);\n"
               "    },\n"
               "    set: function (target, name) {\n"
               "      if (typeof name === 'string' && own.call(known, narrow(name))) return true;\n"
               "      throw unknown(String(name));\n"
               "    },\n"
               "    has: function (target, name) {\n"
               "      return typeof name === 'string' && own.call(known, narrow(name));\n"
               "    },\n"
               "    deleteProperty: function () { return false; },\n"
               "    defineProperty: function () { return false; }\n"
               "  });\n"
               "  try {\n"
               "    Object.defineProperty(window, 'external', {\n"
               "      value: external, writable: false, enumerable: true, configurable: false\n"
               "    });\n"
               "  } catch (e) {\n"
               "    window.external = external;\n"
               "  }\n"
               "})();\n")
        .arg(table);
}
