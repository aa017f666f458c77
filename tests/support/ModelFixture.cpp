/*
 * Supplies model tests with sealed services and with shell scripts that stand in for a
 * command-line tool. Scripts and tests talk through files in the script's temporary folder: a test
 * creates "gate", "armed" or "release" to steer a script, and the script writes "pids" or "read"
 * to report back. The scripts poll for these files, so a change takes effect at the next check,
 * about 10 ms later.
 */
#include "support/ModelFixture.h"

#include "support/ScratchRepository.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <stdexcept>

namespace tandril::test {

SealedServices::SealedServices() {
    sealEnvironment();
    value.defaults = std::make_shared<UserDefaults>(defaultsFile());
    // The model and the accessors share the same fake objects, so what a test sets on a fake is
    // what the model meets, and calls the model makes can be read back.
    value.workspace = fakeWorkspace;
    value.bundle = fakeBundle;
    value.pasteboards = fakePasteboards;
    value.systemServices = fakeServices;
    value.appleScript = fakeAppleScript;
    value.openCommand = folder.filePath(QStringLiteral("open"));
}

QString SealedServices::defaultsFile() const {
    return folder.filePath(QStringLiteral("defaults.ini"));
}

std::shared_ptr<UserDefaults> SealedServices::reopenDefaults() const {
    return std::make_shared<UserDefaults>(defaultsFile());
}

ScriptTool::ScriptTool(const QByteArray& body) {
    sealEnvironment();
    QFile script(executable());
    if (!script.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write a tool script");
    script.write("#!/bin/sh\nDIR='" + folder.path().toUtf8() + "'\n" + body);
    // Closed before anyone can run it: Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ScriptTool::executable() const {
    return folder.filePath(QStringLiteral("tool"));
}

namespace {

QByteArray realTool(const QString& realToolName) {
    // Runs while the base class's argument is being built, before ScriptTool's own constructor
    // seals, so the search below already sees the sealed environment.
    sealEnvironment();
    const QString real = QStandardPaths::findExecutable(realToolName);
    if (real.isEmpty())
        throw std::runtime_error("no " + realToolName.toStdString() + " on the search path");
    return "'" + real.toUtf8() + "'";
}

QByteArray gatedBody(const QString& realToolName) {
    // exec keeps the process id, so the one recorded before the wait is also the real tool's once
    // the gate opens.
    return "echo $$ >> \"$DIR/pids\"\nwhile [ ! -e \"$DIR/gate\" ]; do sleep 0.01; done\nexec " +
           realTool(realToolName) + " \"$@\"\n";
}

// mkdir either creates the folder or fails, so exactly one status listing is held.
QByteArray heldListingBody(const QString& realToolName, const QString& command) {
    const QByteArray real = realTool(realToolName);
    // A Mercurial command server never sees the command on its command line: it holds the listing in a
    // hook that runs once the listing has been written, before the command's end is sent.
    const QByteArray served =
        "case \" $* \" in *\" serve --cmdserver pipe \"*)\n"
        "  exec " +
        real + " --config \"hooks.post-" + command.toUtf8() +
        "=if [ -e '$DIR/armed' ] && mkdir '$DIR/held' 2>/dev/null; then : > '$DIR/read'; "
        "while [ -d '$DIR' ] && [ ! -e '$DIR/release' ]; do sleep 0.01; done; fi\" \"$@\";;\n"
        "esac\n";
    // A tool started directly is matched here. The spaces around $* make the command match as a
    // whole argument: "status" is found in "status -A" but not in "--status-x". The output goes to
    // a file first, so "read" appears only after the tool has finished, and its exit code is kept
    // for the end. Both paths claim the same "held" folder; the run that loses, or comes before
    // arming, goes on to the plain exec.
    return served + "case \" $* \" in *\" " + command.toUtf8() +
           " \"*)\n"
           "  if [ -e \"$DIR/armed\" ] && mkdir \"$DIR/held\" 2>/dev/null; then\n"
           "    " +
           real +
           " \"$@\" > \"$DIR/listing\"; code=$?\n"
           "    : > \"$DIR/read\"\n"
           "    while [ -d \"$DIR\" ] && [ ! -e \"$DIR/release\" ]; do sleep 0.01; done\n"
           "    cat \"$DIR/listing\"; exit $code\n"
           "  fi;;\n"
           "esac\n"
           "exec " +
           real + " \"$@\"\n";
}

void touch(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

GatedTool::GatedTool(const QString& realToolName)
    : ScriptTool(gatedBody(realToolName)) {}

void GatedTool::open() const {
    touch(filePath(QStringLiteral("gate")));
}

// Holds back only runs that check the gate from now on; one that has passed it is already the real
// tool.
void GatedTool::close() const {
    QFile::remove(filePath(QStringLiteral("gate")));
}

// In order of starting, finished runs included. No file means that no run has recorded itself yet,
// hence the empty list.
QList<qint64> GatedTool::startedProcesses() const {
    QFile file(filePath(QStringLiteral("pids")));
    QList<qint64> pids;
    if (!file.open(QIODevice::ReadOnly))
        return pids;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The newline after the last id leaves an empty piece: "12\n34\n" splits into "12", "34"
        // and "".
        if (!line.trimmed().isEmpty())
            pids.append(line.trimmed().toLongLong());
    }
    return pids;
}

HeldListing::HeldListing(const QString& realToolName, const QString& command)
    : ScriptTool(heldListingBody(realToolName, command)) {}

HeldListing::~HeldListing() {
    // A test that failed while holding must not leave its listing waiting for good: later ones wait
    // for the work pool.
    release();
}

// Works once per object: the "held" folder stays after the release, so arming again holds nothing
// more.
void HeldListing::arm() const {
    touch(filePath(QStringLiteral("armed")));
}

// Stays true after release, since "read" is not removed.
bool HeldListing::isHolding() const {
    return QFile::exists(filePath(QStringLiteral("read")));
}

// The file stays too, so a listing caught after this call is handed back without waiting.
void HeldListing::release() const {
    touch(filePath(QStringLiteral("release")));
}

QByteArray pngImage(const QSize& size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool processIsRunning(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // The state follows the command name in parentheses; Z is a zombie.
    const QByteArray line = status.readAll();
    // The last parenthesis, because the name may contain some itself. In "42 (a) b) S 1" it is the
    // one before " S", and the state stands two characters further on. A line cut short before the
    // state counts as not running.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line.at(close + 2) != 'Z';
}

} // namespace tandril::test
