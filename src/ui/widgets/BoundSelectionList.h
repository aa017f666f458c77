#pragma once

#include <QListView>

namespace tandril {

// A single-selection list bound to a selection the model holds. The model's value is followed back
// into the list; a row the user picks, by a click or with the keyboard, is chosen through choose(),
// which stores it in the model and loads what the row shows. A click on the row already selected
// chooses it again.
class BoundSelectionList : public QListView {
    Q_OBJECT

public:
    explicit BoundSelectionList(QWidget* parent = nullptr);

    // The row the model's selection names; -1 for none.
    virtual int modelSelectionRow() const = 0;

protected:
    virtual void choose(int row) = 0;
    virtual void clearModelSelection() = 0;
    // Sets the rows and follows the list's selection from then on.
    void setRows(QAbstractItemModel* rows);
    // Call after the model's selection or the rows changed.
    void selectionFromModel();

    void mousePressEvent(QMouseEvent* event) override;

private:
    void selectionToModel();

    bool syncing = false;
    bool choseOnPress = false;
};

} // namespace tandril
