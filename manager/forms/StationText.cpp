#include "StationText.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString FromStation(const std::string& text) {
    QStringDecoder decode("windows-1252");
    if (!decode.isValid())
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

std::string ToStation(const QString& text) {
    QStringEncoder encode("windows-1252");
    QByteArray bytes = encode.isValid() ? QByteArray(encode(text)) : text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::optional<std::string> ToStationExact(const QString& text) {
    std::string bytes = ToStation(text);
    // An encoder stands in '?' (or drops) what it cannot map: only a text
    // that comes back unchanged went over whole.
    if (FromStation(bytes) != text) return std::nullopt;
    return bytes;
}
