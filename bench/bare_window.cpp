// The yardstick of the start-up benchmark: a bare Qt Widgets program showing
// one label in a 1280 × 720 window, telling when its first frame is drawn the
// way ledravine does.

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

class BareWindow final : public QLabel
{
public:
    BareWindow()
        : QLabel(QStringLiteral("LEDRAVINE"))
    {
        setGeometry(10, 10, 1280, 720);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (!m_told) {
            m_told = true;
            QTimer::singleShot(0, [] { std::fprintf(stderr, "ledravine: first frame drawn\n"); });
        }
    }

private:
    bool m_told = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    BareWindow window;
    window.show();
    return application.exec();
}
