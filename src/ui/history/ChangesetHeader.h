#pragma once

#include "model/Repository.h"

#include <QLocale>
#include <QWidget>

class QGridLayout;
class QLabel;
class QToolButton;

namespace tandril {

// The block above the History tab's detail: the summary as a heading, the whole message when it says
// more, and the facts: author, date, the short identifier with a button that copies the full one, and
// the branch.
class ChangesetHeader : public QWidget {
    Q_OBJECT

public:
    ChangesetHeader(const Changeset& changeset, bool isGit, QWidget* parent = nullptr);

    void setChangeset(const Changeset& changeset, bool isGit);
    const Changeset& changeset() const { return shown; }

    // Git: the node's first 12 characters; Mercurial: the revision, ":" and those characters.
    static QString shortIdentifier(const Changeset& changeset, bool isGit);
    // The long date and the time with seconds, in the locale's own order and words.
    static QString dateText(const QDateTime& date, const QLocale& locale = QLocale());
    // Clears the clipboard, then puts the full node on it as plain text.
    void copyIdentifier() const;

    QLabel* headingLabel() const { return heading; }
    QLabel* descriptionLabel() const { return description; }
    QToolButton* copyButton() const { return copy; }
    // The facts grid's label and value texts, row by row.
    QList<std::pair<QString, QString>> facts() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateColors();

    Changeset shown;
    bool git = false;
    QLabel* heading;
    QLabel* description;
    QGridLayout* grid;
    QList<QLabel*> factLabels;
    QList<QLabel*> factValues;
    QLabel* identifier;
    QToolButton* copy;
};

} // namespace tandril
