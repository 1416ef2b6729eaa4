// Measures the page counter against qpdf's library on the same PDF files, in one process:
// for each file the median time of opening it and telling its page count (qpdf reads the
// page-tree root's /Count, as its --show-npages does) and the counter's peak heap during one
// count; then, per size class (under 1 MB, 1 to 5 MB, over 5 MB, in decimal megabytes), the
// median times, the median and lowest per-file speedups and the ratio of the total times.
// Files come from bench/pdf/make-corpus.sh.
//
//   bench_pagecount [FOLDER] [REPETITIONS]      (default /tmp/pdfcorpus, 9)

#include "HeapWatch.h"
#include "pdf/PdfPageCounter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Any exception from qpdf gives -1, so a file qpdf cannot read still gets its row and is counted
// as a disagreement unless the counter also returns -1.
int qpdfPageCount(const QString &path)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        return static_cast<int>(pdf.getRoot().getKey("/Pages").getKey("/Count").getIntValue());
    } catch (...) {
        return -1;
    }
}

// Runs count() the given number of times and returns the middle time after sorting. For 9 runs
// that is the fifth smallest; for an even number it is the upper of the two middle ones. main
// keeps repetitions at 1 or more, so the vector is never empty.
template<typename Count>
double medianMicroseconds(int repetitions, Count count)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        count();
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct SizeClass
{
    const char *name;
    // An exclusive upper bound in bytes: a file belongs to the first class whose below is greater
    // than its size.
    qint64 below;
};

struct ClassFigures
{
    // Each speedup is library time divided by counter time, so a value above 1 means the counter
    // was faster.
    std::vector<double> ours, theirs, speedups;
    double ourTotal = 0;
    double theirTotal = 0;

    void add(double counter, double library)
    {
        ours.push_back(counter);
        theirs.push_back(library);
        speedups.push_back(library / counter);
        ourTotal += counter;
        theirTotal += library;
    }
};

// Takes the vector by value so the caller's order is kept. An empty vector gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString folder = arguments.value(1, QStringLiteral("/tmp/pdfcorpus"));
    // A missing or non-numeric argument gives toInt() == 0, which is raised to 1.
    const int repetitions = std::max(1, arguments.value(2, QStringLiteral("9")).toInt());
    const QFileInfoList files
        = QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no PDF file in %s\n", qPrintable(folder));
        return 2;
    }

    std::printf("%-44s %10s %6s %6s %10s %10s %8s %10s\n", "file", "bytes", "ours", "qpdf",
                "ours_us", "qpdf_us", "speedup", "heap");
    // Under 1 MB, 1 to 5 MB, over 5 MB.
    const std::array<SizeClass, 3> limits{{{"under 1 MB", 1000000},
                                           {"1-5 MB", 5000000},
                                           {"over 5 MB", std::numeric_limits<qint64>::max()}}};
    std::array<ClassFigures, 3> classes;
    std::vector<double> ours, theirs, speedups;
    std::size_t worstHeap = 0;
    std::size_t largestHeap = 0;
    // Starts at -1 so that the first file, even an empty one, is taken as the largest.
    qint64 largest = -1;
    int agree = 0;
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        // Both read the file once untimed, so that both meet it in the page cache.
        int pages = tramora::GetPdfPageCount(path);
        const int reference = qpdfPageCount(path);

        // The peak is reset and the current heap noted just before one count, so peak minus before
        // is what that count added on top of what was already held.
        heapwatch::resetPeak();
        const std::size_t before = heapwatch::current();
        pages = tramora::GetPdfPageCount(path);
        const std::size_t heap = heapwatch::peak() - before;

        // The counter is timed before qpdf for every file.
        const double counter
            = medianMicroseconds(repetitions, [&] { tramora::GetPdfPageCount(path); });
        const double library = medianMicroseconds(repetitions, [&] { qpdfPageCount(path); });
        ours.push_back(counter);
        theirs.push_back(library);
        speedups.push_back(library / counter);
        agree += pages == reference;
        worstHeap = std::max(worstHeap, heap);
        // A strict comparison, so among files of equal size the first by name keeps the
        // largest-heap figure.
        if (file.size() > largest) {
            largest = file.size();
            largestHeap = heap;
        }
        // The last bound is the largest qint64, so a class is always found and the index is 0 to
        // 2. For example, 3,500,000 bytes lands in class 1, and exactly 1,000,000 bytes also lands
        // in class 1.
        const std::size_t sizeClass = static_cast<std::size_t>(
            std::find_if(limits.begin(), limits.end(),
                         [&](const SizeClass &c) { return file.size() < c.below; })
            - limits.begin());
        classes[sizeClass].add(counter, library);
        std::printf("%-44s %10lld %6d %6d %10.1f %10.1f %8.1f %10zu\n", qPrintable(file.fileName()),
                    static_cast<long long>(file.size()), pages, reference, counter, library,
                    library / counter, heap);
    }
    std::printf("\n%lld files, %d counts equal to qpdf's\n", static_cast<long long>(files.size()),
                agree);
    std::printf("median per file: counter %.1f us, qpdf %.1f us; median speedup %.1fx, lowest "
                "%.1fx\n",
                median(ours), median(theirs), median(speedups),
                *std::min_element(speedups.begin(), speedups.end()));
    std::printf("\n%-12s %6s %12s %12s %10s %10s %10s\n", "class", "files", "ours_us(med)",
                "qpdf_us(med)", "median_x", "lowest_x", "total_x");
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const ClassFigures &c = classes[i];
        // Empty classes are skipped, which also keeps min_element away from an empty range.
        if (c.ours.empty())
            continue;
        // total_x weights files by their time, so a few large files can move it far from median_x.
        std::printf("%-12s %6zu %12.1f %12.1f %10.1f %10.1f %10.1f\n", limits[i].name,
                    c.ours.size(), median(c.ours), median(c.theirs), median(c.speedups),
                    *std::min_element(c.speedups.begin(), c.speedups.end()),
                    c.theirTotal / c.ourTotal);
    }
    std::printf("\ncounter peak heap of one count: at most %zu bytes; %zu bytes on the largest "
                "file (%lld bytes)\n",
                worstHeap, largestHeap, static_cast<long long>(largest));
    return 0;
}
