// Not a test: a small window that starts a drag of the links named on its
// command line when the mouse is pressed on it, as a file manager does. Once
// the window manager has placed it, it prints the screen point to press on;
// the desktop tests move the real pointer from there with xdotool.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cstdio>

namespace {

class DragSource : public QLabel {
public:
    explicit DragSource(QList<QUrl> urls) : QLabel(QStringLiteral("drag me")), urls_(std::move(urls))
    {
        setWindowTitle(QStringLiteral("zrml drag source"));
        setAlignment(Qt::AlignCenter);
        resize(120, 80);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* mime = new QMimeData;
        mime->setUrls(urls_);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }

private:
    QList<QUrl> urls_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        urls << (arg.startsWith(u'/') ? QUrl::fromLocalFile(arg) : QUrl(arg));
    }
    DragSource source(urls);
    source.move(700, 600);
    source.show();
    QTimer placed;
    QObject::connect(&placed, &QTimer::timeout, [&] {
        if (!source.windowHandle() || !source.windowHandle()->isExposed())
            return;
        placed.stop();
        const QPoint at = source.mapToGlobal(source.rect().center());
        std::printf("%d %d\n", at.x(), at.y());
        std::fflush(stdout);
    });
    placed.start(200);
    return app.exec();
}
