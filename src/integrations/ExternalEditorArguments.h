#pragma once

#include "model/Failures.h"

#include <QString>
#include <QStringList>

#include <optional>

// The argument string of a custom editor: shell-like words in which "%TARGET_PATH%" stands for the file
// or folder to open. No shell ever sees it; each word becomes one argument.
namespace tandril::ExternalEditorArguments {

inline constexpr char targetPathPlaceholder[] = "%TARGET_PATH%";

class ParseError : public Failure {
public:
    enum class Case { unterminatedQuote, trailingEscape };

    static ParseError unterminatedQuote() { return ParseError(Case::unterminatedQuote); }
    static ParseError trailingEscape() { return ParseError(Case::trailingEscape); }

    Case errorCase() const { return kind; }
    QString description() const override;
    friend bool operator==(const ParseError& a, const ParseError& b) { return a.kind == b.kind; }

private:
    explicit ParseError(Case kind)
        : kind(kind) {}
    Case kind;
};

size_t qHash(const ParseError& error, size_t seed = 0) noexcept;

// Words split at white space outside quotes; "…" and '…' quote, a backslash outside single quotes makes
// the next character literal. Reads whole characters (grapheme clusters). Throws ParseError.
QStringList parse(const QString& text);

// The message that says why the argument string cannot be used; no value when it can.
std::optional<QString> validationMessage(const QString& text);

} // namespace tandril::ExternalEditorArguments
