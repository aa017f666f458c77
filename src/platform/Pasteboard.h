#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace tandril {

// A place that holds data for another application or another part of this one.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    virtual void clearContents() = 0;
    // Each returns false when the pasteboard did not take the data.
    virtual bool writeString(const QString& text) = 0;
    virtual bool writeURLs(const QList<QUrl>& urls) = 0;
    virtual std::optional<QString> string() const = 0;
    virtual QList<QUrl> urls() const = 0;
};

// The general pasteboard and the named ones.
class Pasteboards {
public:
    virtual ~Pasteboards() = default;
    virtual Pasteboard& general() = 0;
    // The same name gives the same pasteboard for the life of the process.
    virtual Pasteboard& named(const QString& name) = 0;
};

// A pasteboard held in this process; named pasteboards only pass data to this process's own services.
class MemoryPasteboard : public Pasteboard {
public:
    void clearContents() override;
    bool writeString(const QString& text) override;
    bool writeURLs(const QList<QUrl>& urls) override;
    std::optional<QString> string() const override { return text; }
    QList<QUrl> urls() const override { return locations; }

private:
    std::optional<QString> text;
    QList<QUrl> locations;
};

// The general pasteboard is the desktop's clipboard (QClipboard); it needs a QGuiApplication.
class LinuxPasteboards : public Pasteboards {
public:
    LinuxPasteboards();
    ~LinuxPasteboards() override;
    Pasteboard& general() override;
    Pasteboard& named(const QString& name) override;

private:
    std::unique_ptr<Pasteboard> clipboard;
    QHash<QString, std::shared_ptr<MemoryPasteboard>> pasteboards;
};

} // namespace tandril
