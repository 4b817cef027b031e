#include "ArticleText.h"

#include "articles/ArticleTable.h"

ArticleCodec::ArticleCodec(std::string_view codePage)
    : decoder_(std::string(codePage).c_str()), encoder_(std::string(codePage).c_str()) {}

ArticleCodec::ArticleCodec(const ArticleTable& table) : ArticleCodec(table.CodePage()) {}

QString ArticleCodec::Decode(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!decoder_.isValid()) return QString::fromLatin1(view);
    // Single-byte pages carry no state from one value to the next, but a
    // value cut inside a sequence must not spill into the following one.
    decoder_.resetState();
    return decoder_.decode(view);
}

std::string ArticleCodec::Encode(const QString& text) {
    QByteArray bytes;
    if (encoder_.isValid()) {
        encoder_.resetState();
        bytes = encoder_.encode(text);
    } else {
        bytes = text.toLatin1();
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<std::string> ArticleCodec::EncodeExact(const QString& text) {
    std::string bytes = Encode(text);
    // An encoder stands in '?' (or drops) what it cannot map: only a text
    // that comes back unchanged went over whole.
    if (Decode(bytes) != text) return std::nullopt;
    return bytes;
}

QString ArticleText(const ArticleTable& table, std::string_view bytes) {
    return ArticleCodec(table).Decode(bytes);
}

std::string ToArticleText(const ArticleTable& table, const QString& text) {
    return ArticleCodec(table).Encode(text);
}
