#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>

class QBoxLayout;
class QVBoxLayout;

namespace tandril {

// One section of a grouped form: a rounded box of rows under its header, with a hairline between
// every two rows that are shown. Hiding a row's widget takes it and its hairline out.
class FormSection : public QWidget {
    Q_OBJECT

public:
    explicit FormSection(QWidget* parent = nullptr);

    // A row with its title on the leading side; the field takes the rest of the row's width, or keeps
    // its own width on the trailing side when it does not grow horizontally (a pop-up button).
    QWidget* addRow(const QString& title, QWidget* field);
    // A row with its title before several controls laid out side by side.
    QWidget* addRow(const QString& title, QBoxLayout* fields);
    // A row whose content fills it.
    QWidget* addRow(QWidget* content);
    QWidget* addRow(QBoxLayout* content);

    static constexpr int cornerRadius = 6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* appendRow(QBoxLayout* content);
    // The titles take the width of the widest, so that the fields of a section start in one column.
    void alignTitles();

    QVBoxLayout* rows;
    QList<QLabel*> titles;
};

// The grouped form of the settings panes: sections with their headers, one below the other, padded by
// 20 points, scrolling when the window is too small for them.
class GroupedForm : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int padding = 20;

    explicit GroupedForm(QWidget* parent = nullptr);

    FormSection* addSection(const QString& header);

private:
    QVBoxLayout* sections;
};

// A plain text of the form that wraps and takes its colour from the palette around it, following it when
// it changes: the secondary label colour of captions, or the standard red of warnings.
class FormText : public QLabel {
    Q_OBJECT

public:
    enum class Color { secondary, red };

    FormText(const QString& text, const QFont& font, Color color, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateColor();

    Color color;
};

// A caption under a control: the caption font in the secondary colour.
FormText* formCaption(const QString& text);

// A warning: the warning symbol and the text in red, in the caption font.
class FormWarning : public QWidget {
    Q_OBJECT

public:
    explicit FormWarning(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateSymbol();

    QLabel* symbol;
    FormText* message;
};

} // namespace tandril
