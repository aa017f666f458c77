/*
 * Offers the desktop's clipboard and in-process pasteboards through one interface. In both, new
 * text replaces the earlier text while new URLs join those already held, so a caller that wants
 * only its own data there calls clearContents() first.
 */
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tandril {

void MemoryPasteboard::clearContents() {
    text.reset();
    locations.clear();
}

bool MemoryPasteboard::writeString(const QString& value) {
    text = value;
    return true;
}

bool MemoryPasteboard::writeURLs(const QList<QUrl>& urls) {
    locations += urls;
    return true;
}

namespace {

// Writing adds to what the clipboard holds, as a pasteboard does after clearContents().
class ClipboardPasteboard : public Pasteboard {
public:
    void clearContents() override {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    }

    bool writeString(const QString& text) override {
        return update([&](QMimeData& data) { data.setText(text); });
    }

    bool writeURLs(const QList<QUrl>& urls) override {
        // setUrls replaces the whole list, so the URLs carried over by update() go in front: [a]
        // followed by a write of [b] gives [a, b].
        return update([&](QMimeData& data) { data.setUrls(data.urls() + urls); });
    }

    std::optional<QString> string() const override {
        const QMimeData* data = current();
        if (!data || !data->hasText())
            return std::nullopt;
        return data->text();
    }

    QList<QUrl> urls() const override {
        const QMimeData* data = current();
        return data ? data->urls() : QList<QUrl>();
    }

private:
    // Asked anew for each read and not kept, because the clipboard owns the data and may replace
    // it.
    static const QMimeData* current() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->mimeData() : nullptr;
    }

    // The clipboard's data is read-only, so a change is made on a fresh copy of all its formats,
    // which then replaces it. Without the copy, writing URLs would drop the text written just
    // before.
    template <typename Change>
    static bool update(Change change) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        auto data = std::make_unique<QMimeData>();
        if (const QMimeData* existing = clipboard->mimeData()) {
            for (const QString& format : existing->formats())
                data->setData(format, existing->data(format));
        }
        change(*data);
        // The clipboard takes ownership of the data, hence release().
        clipboard->setMimeData(data.release());
        return true;
    }
};

} // namespace

LinuxPasteboards::LinuxPasteboards()
    : clipboard(std::make_unique<ClipboardPasteboard>()) {}

LinuxPasteboards::~LinuxPasteboards() = default;

Pasteboard& LinuxPasteboards::general() {
    return *clipboard;
}

Pasteboard& LinuxPasteboards::named(const QString& name) {
    // A new name first gets a null entry, which is filled below. The object lives outside the
    // hash's own storage, so references handed out earlier stay valid when the hash grows.
    auto& pasteboard = pasteboards[name];
    if (!pasteboard)
        pasteboard = std::make_shared<MemoryPasteboard>();
    return *pasteboard;
}

} // namespace tandril
