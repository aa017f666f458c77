#pragma once

#include "ui/sheets/Sheet.h"

#include <QByteArray>
#include <QImage>
#include <QUrl>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tandril {

class AppModel;
class IconWell;
class UserDefaults;

// Edits the selected repository's icon and default remote. Nothing is stored before "Save": a chosen or
// dropped image waits, normalised, until then, and "Cancel" drops every change.
class RepositorySettingsSheet : public Sheet {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 560;
    static constexpr int canvasSize = 256;

    RepositorySettingsSheet(AppModel& model, UserDefaults& defaults, QWidget* parent = nullptr);

    // The address and icon the model holds now; run when the sheet is first shown.
    void loadCurrentSettings();
    // Imports an image file as the pending icon; false (and the error published) when it is none.
    bool loadIcon(const QUrl& url);
    // A drop on the well: the first URL is imported; an empty drop is refused.
    bool dropIcon(const QList<QUrl>& urls);
    void chooseIcon();
    void removeIcon();
    void save();
    QString remoteHelpText() const;

    // The image centred and scaled to fit a transparent 256 × 256 canvas, as PNG; none for an image
    // without area or one that cannot be encoded.
    static std::optional<QByteArray> normalizedIconData(const QImage& image);

    const std::optional<QByteArray>& pendingIconData() const { return pendingData; }
    bool removesIcon() const { return removing; }
    IconWell* iconWell() const { return well; }
    QLabel* helpLabel() const { return help; }
    QLineEdit* addressField() const { return address; }
    QPushButton* chooseButton() const { return choose; }
    QPushButton* removeButton() const { return remove; }
    QPushButton* cancelButton() const { return cancel; }
    QPushButton* saveButton() const { return confirm; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setIconImage(std::optional<QImage> image);
    void publishUnreadableImage();

    AppModel& model;
    IconWell* well;
    QLabel* help;
    QLineEdit* address;
    QPushButton* choose;
    QPushButton* remove;
    QPushButton* cancel;
    QPushButton* confirm;
    std::optional<QByteArray> pendingData;
    bool removing = false;
    bool loaded = false;
};

} // namespace tandril
