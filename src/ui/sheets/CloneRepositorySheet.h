#pragma once

#include "model/Repository.h"
#include "ui/sheets/Sheet.h"

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace tandril {

class AppModel;
class ErrorAlertPresenter;
class UserDefaults;

// Collects the kind, the source and the destination folder of a clone and hands them to the model. It
// stays open on "Clone": the model closes it when the clone has succeeded, and while it is open it shows
// the model's errors in its own alert.
class CloneRepositorySheet : public Sheet {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 560;

    CloneRepositorySheet(AppModel& model, UserDefaults& defaults, QWidget* parent = nullptr);

    RepositoryKind kind() const;
    void setKind(RepositoryKind kind);
    void chooseDestination();
    void clone();
    // The folder name the destination panel proposes for a source.
    static QString suggestedDestinationName(const QString& address);

    void closeQuietly() override;

    QAbstractButton* kindSegment(RepositoryKind kind) const;
    QLineEdit* sourceField() const { return source; }
    QLineEdit* destinationField() const { return destination; }
    QPushButton* chooseButton() const { return choose; }
    QPushButton* cancelButton() const { return cancel; }
    QPushButton* cloneButton() const { return confirm; }
    ErrorAlertPresenter* alertPresenter() const { return alerts; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateCloneButton();

    AppModel& model;
    QButtonGroup* kinds;
    QLineEdit* source;
    QLineEdit* destination;
    QPushButton* choose;
    QPushButton* cancel;
    QPushButton* confirm;
    ErrorAlertPresenter* alerts;
};

} // namespace tandril
