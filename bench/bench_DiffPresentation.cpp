// Building a PresentedDiffDocument from a unified diff of 1,000,000 lines, against the time git itself
// takes to print that diff: of one file, and of the same lines spread over 1,000 files, each of which gets
// a file row. The document's peak memory is reported as counters beside its time.

#include "ProcessMemory.h"
#include "model/DiffPresentation.h"
#include "model/Text.h"
#include "support/ScratchRepository.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tandril;

namespace {

// 750,000 lines in groups of three, one of which changes: each group gives two context lines, one
// deletion and one addition, so the diff has about 1,000,000 lines of about 60 characters.
constexpr int groups = 250'000;

QByteArray fileContent(bool changed, int groupCount) {
    QByteArray content;
    content.reserve(groupCount * 3 * 64);
    for (int group = 0; group < groupCount; ++group) {
        for (int line = 0; line < 3; ++line) {
            const bool edited = changed && line == 2;
            content += (edited ? "edited  " : "original") + QByteArray(" line ") +
                       QByteArray::number(group * 3 + line).rightJustified(7, '0') +
                       " of the generated file, with filler text\n";
        }
    }
    return content;
}

struct Fixture {
    test::ScratchRepository repository{RepositoryKind::git};
    QByteArray diff;

    explicit Fixture(int files) {
        const auto name = [files](int file) {
            return files == 1 ? u"big.txt"_s : u"file-%1.txt"_s.arg(file, 4, 10, QLatin1Char('0'));
        };
        for (bool changed : {false, true}) {
            for (int file = 0; file < files; ++file)
                repository.write(name(file), fileContent(changed, groups / files));
            if (!changed)
                repository.commitAll(u"original"_s);
        }
        diff = runGitDiff();
    }

    QByteArray runGitDiff() const {
        QProcess process;
        process.setWorkingDirectory(repository.path());
        process.start(QStandardPaths::findExecutable(u"git"_s),
                      {u"--no-pager"_s, u"diff"_s, u"--no-ext-diff"_s, u"HEAD"_s});
        process.waitForFinished(-1);
        return process.readAllStandardOutput();
    }
};

// The benchmark's argument is the number of files.
Fixture& fixture(const benchmark::State& state) {
    static std::map<int64_t, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture>& instance = fixtures[state.range(0)];
    if (!instance)
        instance = std::make_unique<Fixture>(int(state.range(0)));
    return *instance;
}

void BM_GitDiff(benchmark::State& state) {
    Fixture& data = fixture(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(data.runGitDiff());
    state.SetBytesProcessed(state.iterations() * data.diff.size());
}

void BM_PresentedDiffDocument(benchmark::State& state) {
    Fixture& data = fixture(state);
    const QString text = utf8OrEmpty(data.diff);
    const double megabytes = double(data.diff.size()) / (1024 * 1024);
    const qint64 before = bench::statusKilobytes("VmRSS:");
    const bool peakKnown = bench::resetPeak();
    qint64 lines = 0;
    for (auto _ : state) {
        const PresentedDiffDocument document(text);
        lines = document.unifiedLines.size();
        benchmark::DoNotOptimize(document);
    }
    const qint64 peak = bench::statusKilobytes("VmHWM:");
    state.SetBytesProcessed(state.iterations() * data.diff.size());
    state.counters["diffMB"] = megabytes;
    state.counters["diffLines"] = double(text.count(u'\n'));
    state.counters["rows"] = double(lines);
    if (peakKnown) {
        // The document's own peak, over a process that already holds the decoded text ...
        state.counters["documentPeakMB"] = double(peak - before) / 1024;
        // ... and with the text it keeps (shared with the caller's, not copied), against the diff's size.
        const double textMB = double(text.size()) * 2 / (1024 * 1024);
        state.counters["peakOverDiff"] = (double(peak - before) / 1024 + textMB) / megabytes;
    }
}

BENCHMARK(BM_GitDiff)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PresentedDiffDocument)
    ->Arg(1)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
