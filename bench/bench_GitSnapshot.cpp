// GitBackend::loadSnapshot against the same git commands run back to back by a plain shell script, on a
// repository of 100,000 files of which 20,000 are modified or untracked, with 5,000 commits. Also the
// parsing and sorting of that status listing against the `git status` run that produces it.

#include "backends/git/GitBackend.h"

#include "support/RecordingGit.h"
#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

using namespace tandril;

namespace {

constexpr int fileCount = 100000;
constexpr int commitCount = 5000;
constexpr int modifiedCount = 15000;
constexpr int untrackedCount = 5000;

QString trackedPath(int index) {
    return QStringLiteral("src/dir%1/file%2.txt").arg(index / 1000, 3, 10, QLatin1Char('0')).arg(index);
}

void appendData(QByteArray& stream, const QByteArray& data) {
    stream += "data " + QByteArray::number(data.size()) + '\n' + data + '\n';
}

// One fast-import stream: the first commit adds every file, each later one changes a single file.
QByteArray importStream() {
    QByteArray stream;
    stream.reserve(16 * 1024 * 1024);
    for (int commit = 0; commit < commitCount; ++commit) {
        stream += "commit refs/heads/main\ncommitter Bench <bench@example.com> " +
                  QByteArray::number(1700000000 + commit) + " +0000\n";
        appendData(stream, "Commit " + QByteArray::number(commit) + "\n\nA body line.\n");
        if (commit == 0) {
            for (int file = 0; file < fileCount; ++file) {
                stream += "M 100644 inline " + trackedPath(file).toUtf8() + '\n';
                appendData(stream, "line one of " + QByteArray::number(file) + "\nline two\n");
            }
        } else {
            const int file = (commit * 7919) % fileCount;
            stream += "M 100644 inline " + trackedPath(file).toUtf8() + '\n';
            appendData(stream,
                       "revision " + QByteArray::number(commit) + " of " + QByteArray::number(file) + '\n');
        }
    }
    return stream;
}

struct Fixture {
    test::ScratchRepository repository{RepositoryKind::git};
    QString script;
    QByteArray statusOutput;

    Fixture() {
        std::fprintf(stderr, "building the repository in %s ...\n", qPrintable(repository.path()));
        test::runTool(QStringLiteral("git"), {QStringLiteral("fast-import"), QStringLiteral("--quiet")},
                      repository.path(), importStream());
        repository.git({QStringLiteral("reset"), QStringLiteral("--quiet"), QStringLiteral("--hard")});
        for (int i = 0; i < modifiedCount; ++i) {
            const int file = (i * 6) % fileCount;
            repository.write(trackedPath(file), "changed " + QByteArray::number(i) + '\n');
        }
        for (int i = 0; i < untrackedCount; ++i) {
            const QString path = QStringLiteral("new/dir%1/untracked%2.txt").arg(i / 500).arg(i);
            repository.write(path, "new\n");
        }
        // One status first, so that every measured run finds the same index.
        repository.git({QStringLiteral("status"), QStringLiteral("--porcelain")});
        recordCommands();
        statusOutput = GitBackend::run(GitBackend::statusArguments(), repository.path()).stdout;
        const qsizetype files = GitBackend::parseStatus(statusOutput).size();
        if (files != modifiedCount + untrackedCount)
            throw std::runtime_error("unexpected status: " + std::to_string(files) + " files");
    }

    // The shell script runs exactly the commands one snapshot runs, as the snapshot ran them.
    void recordCommands() {
        QList<QStringList> commands;
        {
            const test::RecordingGit recording;
            GitBackend::loadSnapshot(repository.path());
            commands = recording.argumentLists();
        }
        QByteArray text = "#!/bin/sh\ncd " + shellQuoted(repository.path()) + " || exit 1\n";
        const QByteArray git = shellQuoted(QStandardPaths::findExecutable(QStringLiteral("git")));
        const QByteArray out = shellQuoted(QDir::temp().filePath(QStringLiteral("bench-git-snapshot.out")));
        const QByteArray err = shellQuoted(QDir::temp().filePath(QStringLiteral("bench-git-snapshot.err")));
        for (const QStringList& arguments : commands) {
            text += git;
            for (const QString& argument : arguments)
                text += ' ' + shellQuoted(argument);
            text += " >" + out + " 2>" + err + '\n';
        }
        script = QDir::temp().filePath(QStringLiteral("bench-git-snapshot.sh"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            throw std::runtime_error("cannot write the script");
        std::fprintf(stderr, "%lld commands per snapshot, script %s\n", qint64(commands.size()),
                     qPrintable(script));
    }

    static QByteArray shellQuoted(const QString& text) {
        return "'" + text.toUtf8().replace("'", "'\\''") + "'";
    }
};

Fixture* fixture = nullptr;

void loadSnapshot(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GitBackend::loadSnapshot(fixture->repository.path()));
}

void shellScript(benchmark::State& state) {
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("/bin/sh"), {fixture->script});
        process.waitForFinished(-1);
        if (process.exitStatus() != QProcess::NormalExit)
            state.SkipWithError("the script failed");
    }
}

void gitStatus(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GitBackend::run(GitBackend::statusArguments(), fixture->repository.path()));
}

void parseStatus(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GitBackend::parseStatus(fixture->statusOutput));
}

// Keeps each benchmark's median (or its only run) in milliseconds for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && !medians.count(run.run_name.function_name)))
                medians[run.run_name.function_name] = run.GetAdjustedRealTime() * scale(run.time_unit);
        }
    }

    double milliseconds(const std::string& name) const {
        const auto found = medians.find(name);
        return found == medians.end() ? 0 : found->second;
    }

private:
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
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv) {
    test::sealEnvironment();
    benchmark::Initialize(&argc, argv);
    Fixture built;
    fixture = &built;

    for (auto [name, function] :
         {std::pair{"loadSnapshot", &loadSnapshot}, std::pair{"shellScript", &shellScript},
          std::pair{"gitStatus", &gitStatus}, std::pair{"parseStatus", &parseStatus}}) {
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(5);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double snapshot = reporter.milliseconds("loadSnapshot");
    const double shell = reporter.milliseconds("shellScript");
    const double status = reporter.milliseconds("gitStatus");
    const double parsing = reporter.milliseconds("parseStatus");
    std::printf("\nloadSnapshot %.1f ms, shell script %.1f ms: ratio %.3f (goal at most 1.10)\n", snapshot,
                shell, shell > 0 ? snapshot / shell : 0.0);
    std::printf("parseStatus %.2f ms, git status %.1f ms: share %.3f (goal at most 0.10)\n", parsing, status,
                status > 0 ? parsing / status : 0.0);
    return 0;
}
