#pragma once

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>
#include <string>
#include <string_view>

class ArticleTable;

// The article table's 8-bit text in the code page its header names, turned
// into QString and back. A code page this Qt does not know is read as
// Latin-1, so every byte still shows as some character.
class ArticleCodec {
  public:
    explicit ArticleCodec(std::string_view codePage);
    explicit ArticleCodec(const ArticleTable& table);

    QString Decode(std::string_view bytes);
    std::string Encode(const QString& text);
    // Nothing when a character has no place in the code page.
    std::optional<std::string> EncodeExact(const QString& text);

  private:
    QStringDecoder decoder_;
    QStringEncoder encoder_;
};

// One-off crossings, for a value or two; a loop over many rows keeps an
// ArticleCodec instead.
QString ArticleText(const ArticleTable& table, std::string_view bytes);
std::string ToArticleText(const ArticleTable& table, const QString& text);
