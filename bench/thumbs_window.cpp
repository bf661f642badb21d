// Thumbnails, for bench_thumbs.sh (offscreen).
//   thumbs_window make FILE W H                 writes a generated photo-like JPEG of W x H
//   thumbs_window batch CACHE PIXELS FILE...   makes the thumbnails of the files into the cache CACHE
//       with the background loader (its threads: the cores the process may use); prints ms=<wall>
//   thumbs_window paint CACHE FILE...          the results list of the files, then the switch to the
//       thumbnails: prints first=<ms> (first paint after the switch) and full=<ms> (every visible
//       thumbnail painted), the cache being filled before
//   thumbs_window memory CACHE FILE...         the results list of the files shown, then the thumbnails
//       scrolled through ten places of the list; prints list_kb=<rss with the list> thumbs_kb=<peak rss
//       after> decoded=<thumbnails kept decoded at the end>
#include "ResultsGrid.h"
#include "ResultTable.h"
#include "ThumbLoader.h"
#include "ThumbsView.h"
#include "WinTools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

int MakeImage(const QString& file, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(uint(w * 31 + h));
    const double phase = random.bounded(100) / 10.0;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double v = double(y) / h;
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w;
            const int r = int(127 + 100 * std::sin(u * 9.0 + v * 3.0 + phase));
            const int g = int(127 + 100 * std::sin(v * 7.0 - u * 2.0));
            const int b = int(127 + 100 * std::cos((u + v) * 5.0 + phase));
            const int grain = int(random.bounded(9)) - 4;
            line[x] = qRgb(std::clamp(r + grain, 0, 255), std::clamp(g + grain, 0, 255),
                           std::clamp(b + grain, 0, 255));
        }
    }
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 6));
    for (int i = 0; i < 40; ++i)
        painter.drawEllipse(QPoint(w / 2, h / 2), i * w / 80, i * h / 80);
    painter.end();
    return image.save(file, "jpeg", 90) ? 0 : 1;
}

bool Wait(QObject* sender, const char* signal, int timeoutMs)
{
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
    QObject::connect(sender, signal, &loop, SLOT(quit()));
    return loop.exec() == 0;
}

long RssKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

void Fill(TResultTable& table, const QStringList& files)
{
    table.DisableControls();
    for (const QString& f : files) {
        const QFileInfo fi(f);
        table.AppendFile(fi.absolutePath() + QLatin1Char('/'), fi.fileName(), fi.size() / 1024.0, QDate(2024, 1, 1),
                         QDate(2024, 1, 1));
    }
    table.EnableControls();
}

// Every visible image cell holds its thumbnail.
bool AllVisibleMade(const TThumbsView& view)
{
    for (int y = 5; y < view.viewport()->height(); y += 40)
        for (int x = 5; x < view.viewport()->width(); x += 40) {
            const QModelIndex i = view.indexAt(QPoint(x, y));
            if (i.isValid() && view.CellKind(i) == TThumbsView::tkWaiting) return false;
        }
    return true;
}

class TPaintClock : public QObject
{
public:
    TThumbsView* View = nullptr;
    QElapsedTimer Clock;
    qint64 First = -1, Full = -1;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == View->viewport() && Clock.isValid()) {
            // Measured after the paint itself: the event is handed on first.
            View->viewport()->removeEventFilter(this);
            QApplication::sendEvent(watched, event);
            View->viewport()->installEventFilter(this);
            const qint64 at = Clock.elapsed();
            if (First < 0) First = at;
            if (Full < 0 && AllVisibleMade(*View)) Full = at;
            return true;
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<QApplication> app = MakeApplication(argc, argv);
    const QStringList args = app->arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("make"))
        return MakeImage(args[2], args[3].toInt(), args[4].toInt());
    if (args.size() >= 4 && args[1] == QLatin1String("batch")) {
        const int pixels = args[3].toInt();
        const QStringList files = args.mid(4);
        QElapsedTimer clock;
        clock.start();
        TThumbLoader loader(args[2]);
        int done = 0;
        QObject::connect(&loader, &TThumbLoader::Ready, [&](const QString&, int, const QImage& image) {
            if (!image.isNull()) ++done;
        });
        loader.Want(files, pixels);
        while (loader.Pending() > 0)
            Wait(&loader, SIGNAL(Idle()), 100000);
        std::printf("ms=%lld made=%d threads=%d\n", clock.elapsed(), done, loader.Threads());
        return done == files.size() ? 0 : 1;
    }
    if (args.size() >= 4 && (args[1] == QLatin1String("paint") || args[1] == QLatin1String("memory"))) {
        const QStringList files = args.mid(3);
        TResultTable table;
        TResultsGrid list(&table);
        list.resize(1280, 1000);
        Fill(table, files);
        list.show();
        list.ExpandAll();
        QApplication::processEvents();
        TThumbsView view(&list, args[2]);
        view.resize(1280, 1000);
        if (args[1] == QLatin1String("paint")) {
            TPaintClock clock;
            clock.View = &view;
            view.viewport()->installEventFilter(&clock);
            clock.Clock.start();
            view.show();
            list.hide();
            QElapsedTimer limit;
            limit.start();
            while (clock.Full < 0 && limit.elapsed() < 20000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            std::printf("first=%lld full=%lld\n", clock.First, clock.Full);
            return clock.Full >= 0 ? 0 : 1;
        }
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        const long listKb = RssKb("VmRSS:");
        list.hide();
        view.show();
        for (int place = 0; place <= 10; ++place) {
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() * place / 10);
            QElapsedTimer limit;
            limit.start();
            do
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            while ((view.PendingCount() > 0 || !AllVisibleMade(view)) && limit.elapsed() < 60000);
        }
        std::printf("list_kb=%ld thumbs_kb=%ld peak_kb=%ld decoded=%d\n", listKb, RssKb("VmRSS:"), RssKb("VmHWM:"),
                    view.DecodedCount());
        return 0;
    }
    std::fprintf(stderr, "usage: thumbs_window make|batch|paint|memory ...\n");
    return 2;
}
