// Open-to-fitted-image of the preview's image view, for bench_preview.sh.
//   preview_open make FILE.jpg|FILE.png W H     writes a generated photo-like test image
//   preview_open open FILE WxH [--fitted-only]   reads FILE into a W x H view fitted, and prints
//       first=<ms> filtered=<ms> [full=<ms>]: the first fitted frame drawn, the Lanczos frame ready,
//       and (unless --fitted-only) the whole image read in the background.
#include "ImageView.h"
#include "WinTools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

int MakeImage(const QString& file, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(12345);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Smooth shapes with a little grain, as in a photograph.
            const double u = double(x) / w, v = double(y) / h;
            const int r = int(127 + 100 * std::sin(u * 9.0 + v * 3.0));
            const int g = int(127 + 100 * std::sin(v * 7.0 - u * 2.0));
            const int b = int(127 + 100 * std::cos((u + v) * 5.0));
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
    return image.save(file, nullptr, 90) ? 0 : 1;
}

bool WaitFor(QObject* sender, const char* signal, int timeoutMs)
{
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
    QObject::connect(sender, signal, &loop, SLOT(quit()));
    return loop.exec() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<QApplication> app = MakeApplication(argc, argv); // as the program does
    const QStringList args = app->arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("make"))
        return MakeImage(args[2], args[3].toInt(), args[4].toInt());
    if (args.size() < 4 || args[1] != QLatin1String("open")) {
        std::fprintf(stderr, "usage: preview_open make FILE W H | open FILE WxH [--fitted-only]\n");
        return 2;
    }
    const QStringList wh = args[3].split(QLatin1Char('x'));
    const QSize screen(wh.value(0).toInt(), wh.value(1).toInt());
    const bool fittedOnly = args.contains(QLatin1String("--fitted-only"));

    TImageView view;
    view.resize(screen);
    QElapsedTimer clock;
    clock.start();
    if (!LoadImage(&view, args[2], true)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[2]));
        return 1;
    }
    QImage frame(screen, QImage::Format_RGB32);
    view.render(&frame);
    const double first = clock.nsecsElapsed() / 1e6;
    if (!view.FrameFiltered() && !WaitFor(&view, SIGNAL(FilteredFrameReady()), 30000)) return 1;
    view.render(&frame);
    const double filtered = clock.nsecsElapsed() / 1e6;
    std::printf("first=%.0f filtered=%.0f", first, filtered);
    if (!fittedOnly && view.ImageReduced()) {
        view.LoadFullImageInBackground();
        if (!WaitFor(&view, SIGNAL(FullImageReady()), 60000)) return 1;
        std::printf(" full=%.0f", clock.nsecsElapsed() / 1e6);
    }
    std::printf(" zoom=%.2f inhand=%dx%d\n", view.Zoom(), view.ImageInHand().width(),
                view.ImageInHand().height());
    return 0;
}
