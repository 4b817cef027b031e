#include "StationText.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString FromStation(const std::string& text) {
    QStringDecoder decode("windows-1252");
    if (!decode.isValid()) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

std::string ToStation(const QString& text) {
    QStringEncoder encode("windows-1252");
    QByteArray bytes = encode.isValid() ? QByteArray(encode(text)) : text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
