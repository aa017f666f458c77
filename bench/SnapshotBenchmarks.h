#pragma once

// What the repository benchmarks share: git fast-import data and the large working copies' file names, the
// shell script that runs a snapshot's commands back to back, the Mercurial repositories and the warm command
// server scripted in Python that the Mercurial ones compare with, the wait for an application refresh to
// end, and a reporter that keeps every measured run for medians, spreads and ratios.

#include "backends/mercurial/MercurialBackend.h"
#include "state/AppModel.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tandril::bench {

// Waits until the refresh has published its snapshot and the diff it started has been shown, in an event
// loop of its own as the application's: a loop of processEvents() calls alone would never delete what the
// model hands to deleteLater(), and the queue would grow refresh by refresh.
inline void settle(AppModel& model) {
    QEventLoop loop;
    const auto check = [&] {
        if (model.activity().isEmpty() && !model.isLoadingDiff())
            loop.quit();
    };
    QObject::connect(&model, &AppModel::activityChanged, &loop, check);
    QObject::connect(&model, &AppModel::isLoadingDiffChanged, &loop, check);
    // The refresh's end is announced just before the diff load starts, so the state is looked at again.
    while (!model.activity().isEmpty() || model.isLoadingDiff())
        loop.exec();
}

// The time zone and locale the benchmark was started in, read before the tests' seal sets its fixed ones.
inline const std::array<std::optional<QByteArray>, 2> startedZoneAndLocale = [] {
    std::array<std::optional<QByteArray>, 2> values;
    for (size_t index = 0; index < values.size(); ++index) {
        const char* name = index == 0 ? "TZ" : "LC_ALL";
        if (qEnvironmentVariableIsSet(name))
            values[index] = qgetenv(name);
    }
    return values;
}();

// The runs measure the tools as a user's session runs them: the seal's fixed zone and locale are for tests
// and for building the fixtures. Runs before the first measured one, after every fixture is built.
inline void measureAsAUserRuns() {
    for (size_t index = 0; index < startedZoneAndLocale.size(); ++index) {
        const char* name = index == 0 ? "TZ" : "LC_ALL";
        if (startedZoneAndLocale[index])
            qputenv(name, *startedZoneAndLocale[index]);
        else
            qunsetenv(name);
    }
}

// A "data" command of a git fast-import stream, with its bytes.
inline void appendImportData(QByteArray& stream, const QByteArray& data) {
    stream += "data " + QByteArray::number(data.size()) + '\n' + data + '\n';
}

// Tracked file number index of the large Git working copies, 1,000 to a folder.
inline QString trackedPath(int index) {
    return QStringLiteral("src/dir%1/file%2.txt").arg(index / 1000, 3, 10, QLatin1Char('0')).arg(index);
}

// The file lines of a fast-import commit that adds the first count tracked files, each with two lines.
inline void appendTrackedFiles(QByteArray& stream, int count) {
    for (int file = 0; file < count; ++file) {
        stream += "M 100644 inline " + trackedPath(file).toUtf8() + '\n';
        appendImportData(stream, "line one of " + QByteArray::number(file) + "\nline two\n");
    }
}

using test::shellQuoted;

// A script in the temporary folder that runs program with each argument list in turn, in directory, after
// the prelude (environment entries, say); output goes to files, as a runner collects it.
inline QString writeCommandScript(const QString& name, const QString& directory, const QByteArray& prelude,
                                  const QString& program, const QList<QStringList>& commands) {
    const QByteArray out = shellQuoted(QDir::temp().filePath(name + QStringLiteral(".out")));
    const QByteArray err = shellQuoted(QDir::temp().filePath(name + QStringLiteral(".err")));
    QByteArray text = "#!/bin/sh\n" + prelude + "cd " + shellQuoted(directory) + " || exit 1\n";
    for (const QStringList& arguments : commands) {
        text += shellQuoted(program);
        for (const QString& argument : arguments)
            text += ' ' + shellQuoted(argument);
        text += " >" + out + " 2>" + err + '\n';
    }
    const QString script = QDir::temp().filePath(name + QStringLiteral(".sh"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        throw std::runtime_error("cannot write the script");
    return script;
}

// The value at a fraction of the sorted values (not empty); the median of an even count is the mean of the
// middle two.
inline double valueAt(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    if (fraction == 0.5 && values.size() % 2 == 0)
        return (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    return values[size_t(fraction * double(values.size() - 1) + 0.5)];
}

// A Mercurial repository of fileCount files and changesetCount changesets: the changesets from hg's own DAG
// builder (each adds one file), the rest of the files in one more changeset over 100 folders, then a
// working copy with 300 modified and 100 untracked files and a few bookmarks, so that every command of a
// snapshot has work to do.
inline std::unique_ptr<test::ScratchRepository> mercurialManyFiles(int fileCount, int changesetCount) {
    auto repository = std::make_unique<test::ScratchRepository>(RepositoryKind::mercurial);
    repository->hg({"debugbuilddag", "-n", "+" + QString::number(changesetCount - 1)});
    repository->hg({"update", "-q", "tip"});
    for (int i = changesetCount - 1; i < fileCount; ++i)
        repository->write(QStringLiteral("folder%1/file %2.txt").arg(i % 100).arg(i), "content\n");
    repository->hg({"commit", "-A", "-q", "-m", "Many files"});
    for (int i = 0; i < 5; ++i)
        repository->hg({"bookmark", "-r", QString::number(i * 300), "bookmark" + QString::number(i)});
    repository->hg({"bookmark", "current"});
    for (int i = changesetCount; i < changesetCount + 300; ++i)
        repository->write(QStringLiteral("folder%1/file %2.txt").arg(i % 100).arg(i), "changed\n");
    for (int i = 0; i < 100; ++i)
        repository->write(QStringLiteral("untracked/new %1.txt").arg(i), "new\n");
    repository->write(QStringLiteral(".hg/hgrc"),
                      "[paths]\ndefault = https://user:secret@example.com/repo\n");
    return repository;
}

// The hg commands of a Mercurial snapshot, in its order, after the runner's fixed arguments.
inline QList<QStringList> mercurialSnapshotCommands() {
    return {{"status", "-0"},
            {"resolve", "--list"},
            {"log", "-l", "250", "-Tjson"},
            {"bookmarks", "-Tjson"},
            {"log", "-r", "bookmark()", "-T", "{node}\t{date|hgdate}\n"},
            {"branch"},
            {"paths"}};
}

// Starts a server in the folder given as its argument, then runs the commands of the JSON list on it each
// time a line arrives on standard input, and answers "done" (or "failed") once they all have, followed by
// the milliseconds each took.
inline const QByteArray mercurialPipeScript = R"(import json, os, struct, subprocess, sys, time
hg, folder, commands = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
server = subprocess.Popen([hg, '--noninteractive', 'serve', '--cmdserver', 'pipe'], cwd=folder,
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE)
def frame():
    header = server.stdout.read(5)
    size = struct.unpack('>I', header[1:])[0]
    if header[:1] in (b'I', b'L'):
        return header[:1], b''
    return header[:1], server.stdout.read(size)
def run(arguments):
    data = b'\0'.join(a.encode() for a in ['--noninteractive', '--color', 'never'] + arguments)
    server.stdin.write(b'runcommand\n' + struct.pack('>I', len(data)) + data)
    server.stdin.flush()
    while True:
        channel, data = frame()
        if channel == b'r':
            return struct.unpack('>i', data)[0]
frame()
for line in sys.stdin:
    statuses, times = [], []
    for command in commands:
        start = time.perf_counter()
        statuses.append(run(command))
        times.append((time.perf_counter() - start) * 1000)
    sys.stdout.write(('done' if all(s in (0, 1) for s in statuses) else 'failed') +
                     ''.join(' %.3f' % t for t in times) + '\n')
    sys.stdout.flush()
)";

// The commands run one after another on one warm "hg serve --cmdserver pipe", scripted in Python: what
// the commands themselves cost once hg runs, with the least a client can add.
class WarmPipeCommands {
public:
    WarmPipeCommands(const QString& repositoryPath, const QList<QStringList>& commands)
        : commandList(commands) {
        const QString script = QDir(repositoryPath).filePath(QStringLiteral(".hg/warm-pipe-commands.py"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(mercurialPipeScript) != mercurialPipeScript.size())
            throw std::runtime_error("cannot write the pipe script");
        file.close();
        QJsonArray list;
        for (const QStringList& command : commands)
            list.append(QJsonArray::fromStringList(command));
        const QString hg = MercurialBackend::executablePath().value_or(QStringLiteral("hg"));
        process.setProcessEnvironment(MercurialBackend::childEnvironment());
        process.start(QStringLiteral("python3"),
                      {script, hg, repositoryPath, QString::fromUtf8(QJsonDocument(list).toJson())});
        // The first round warms the server; it is not counted.
        run();
        commandTimes.assign(commands.size(), {});
    }

    ~WarmPipeCommands() {
        process.closeWriteChannel();
        process.waitForFinished(-1);
    }

    // Runs every command once; keeps the time each took.
    void run() {
        process.write("run\n");
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(-1))
                throw std::runtime_error("the pipe commands ended");
        }
        const QList<QByteArray> words = process.readLine().trimmed().split(' ');
        if (words.value(0) != "done")
            throw std::runtime_error("the pipe commands failed");
        for (qsizetype index = 1; index < words.size() && size_t(index) <= commandTimes.size(); ++index)
            commandTimes[size_t(index - 1)].push_back(words[index].toDouble());
    }

    // The median milliseconds of each command over the counted rounds, with its arguments.
    void printCommandMedians() const {
        for (size_t index = 0; index < commandTimes.size(); ++index) {
            if (commandTimes[index].empty())
                continue;
            // A template's tab and newline are shown as written in a shell.
            const QString shown = commandList[qsizetype(index)]
                                      .join(QLatin1Char(' '))
                                      .replace(QLatin1Char('\t'), QLatin1String("\\t"))
                                      .replace(QLatin1Char('\n'), QLatin1String("\\n"));
            std::printf("    %7.2f ms  hg %s\n", valueAt(commandTimes[index], 0.5),
                        shown.toUtf8().constData());
        }
    }

private:
    QList<QStringList> commandList;
    QProcess process;
    std::vector<std::vector<double>> commandTimes;
};

// Prints as usual and keeps the real time of every measured run (each repetition or round), per benchmark
// name up to its first "/", in milliseconds.
class RunsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string& name = run.run_name.function_name;
            times[name.substr(0, name.find('/'))].push_back(run.GetAdjustedRealTime() * scale(run.time_unit));
        }
    }

    double median(const std::string& name) const { return at(name, 0.5); }
    double minimum(const std::string& name) const { return at(name, 0); }
    double maximum(const std::string& name) const { return at(name, 1); }

    // "name: median M ms (min A, max B, N runs)".
    void printFigures(const std::string& name) const {
        const auto found = times.find(name);
        const size_t count = found == times.end() ? 0 : found->second.size();
        std::printf("%-28s median %9.2f ms  (min %9.2f, max %9.2f, %zu runs)\n", name.c_str(), median(name),
                    minimum(name), maximum(name), count);
    }

    void printRatio(const std::string& numerator, const std::string& denominator, const char* goal) const {
        const double below = median(denominator);
        std::printf("%s / %s = %.3f (goal %s)\n", numerator.c_str(), denominator.c_str(),
                    below > 0 ? median(numerator) / below : 0.0, goal);
    }

private:
    double at(const std::string& name, double fraction) const {
        const auto found = times.find(name);
        return found == times.end() || found->second.empty() ? 0 : valueAt(found->second, fraction);
    }

    static double scale(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kMillisecond:
            return 1;
        case benchmark::kSecond:
            return 1e3;
        }
        return 1;
    }

    std::map<std::string, std::vector<double>> times;
};

} // namespace tandril::bench
