/*
 * Splits a custom editor's argument string into words and tells whether the result can be used.
 * parse() walks the text character by character, tracking an open quote, a pending escape and
 * whether a word has begun, and throws a ParseError if the text ends inside a quote or an escape.
 * validationMessage() runs the same parse, turns that error into its message and then looks for
 * the placeholder.
 */
#include "integrations/ExternalEditorArguments.h"

#include <QHashFunctions>
#include <QTextBoundaryFinder>

namespace tandril::ExternalEditorArguments {

QString ParseError::description() const {
    switch (kind) {
    case Case::unterminatedQuote:
        return QStringLiteral("The arguments contain an unterminated quote.");
    case Case::trailingEscape:
        return QStringLiteral("The arguments end with an incomplete escape.");
    }
    return {};
}

size_t qHash(const ParseError& error, size_t seed) noexcept {
    return ::qHash(static_cast<int>(error.errorCase()), seed);
}

namespace {

// A character counts as white space by its first code point, so "\r\n" is one white-space character.
bool isWhiteSpace(QStringView character) {
    return !character.isEmpty() && character.front().isSpace();
}

} // namespace

QStringList parse(const QString& text) {
    const QString doubleQuote = QStringLiteral("\"");
    const QString singleQuote = QStringLiteral("'");
    const QString backslash = QStringLiteral("\\");

    QStringList tokens;
    QString token;
    // Kept apart from token.isEmpty() so that an empty pair of quotes still makes a word: a "" b
    // gives three.
    bool started = false;
    std::optional<QString> openQuote;
    bool escaping = false;

    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = boundaries.toNextBoundary(); end != -1 && start < text.size();
         start = end, end = boundaries.toNextBoundary()) {
        const QString character = text.mid(start, end - start);
        if (escaping) {
            token += character;
            escaping = false;
            started = true;
        } else if (character == backslash && openQuote != singleQuote) {
            // Within single quotes this branch is passed over and the backslash is kept as text.
            escaping = true;
            started = true;
        } else if (openQuote) {
            // A closing quote does not end the word: a"b c"d is the one word ab cd. The other kind
            // of quote is plain text here.
            if (character == *openQuote)
                openQuote.reset();
            else
                token += character;
        } else if (character == doubleQuote || character == singleQuote) {
            openQuote = character;
            started = true;
        } else if (isWhiteSpace(character)) {
            // Further white space finds no word begun, so a run of it adds no empty words.
            if (started) {
                tokens.append(token);
                token.clear();
                started = false;
            }
        } else {
            token += character;
            started = true;
        }
    }
    // Tested before the quote, so text that ends in both states reports the escape.
    if (escaping)
        throw ParseError::trailingEscape();
    if (openQuote)
        throw ParseError::unterminatedQuote();
    if (started)
        tokens.append(token);
    return tokens;
}

std::optional<QString> validationMessage(const QString& text) {
    QStringList tokens;
    try {
        tokens = parse(text);
    } catch (const ParseError& error) {
        return error.description();
    }
    for (const QString& token : tokens) {
        // The placeholder may be part of a word, as in --file=%TARGET_PATH%. An empty string has
        // no words and gets the message below.
        if (token.contains(QLatin1String(targetPathPlaceholder)))
            return std::nullopt;
    }
    return QStringLiteral("Arguments must include %TARGET_PATH%.");
}

} // namespace tandril::ExternalEditorArguments
