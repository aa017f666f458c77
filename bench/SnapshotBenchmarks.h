#pragma once

// What the repository benchmarks share: git fast-import data and the large working copies' file names, the
// shell script that runs a snapshot's commands back to back, and a reporter that keeps every measured run
// for medians, spreads and ratios.

#include "support/ScratchRepository.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tandril::bench {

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
    // The value at a fraction of the sorted runs; the median of an even count is the mean of the middle two.
    double at(const std::string& name, double fraction) const {
        const auto found = times.find(name);
        if (found == times.end() || found->second.empty())
            return 0;
        std::vector<double> values = found->second;
        std::sort(values.begin(), values.end());
        if (fraction == 0.5 && values.size() % 2 == 0)
            return (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
        return values[size_t(fraction * double(values.size() - 1) + 0.5)];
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
