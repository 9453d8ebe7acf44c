// The floors the benchmarks measure the program against: the least a Qt
// Widgets program does to show one titled window (of the notice's size), and,
// with --opener, to open one more titled window on a click.
//
//   qt_floor            one window, "Floor"
//   qt_floor --text     the same window showing one label of text
//   qt_floor --opener   "Floor" is one push button; each click on it opens a
//                       new window, "Floor next", gone again when closed
//
// With --opener "Floor" sits below and right of the area the program's
// windows use, so the click benchmark can run both side by side; "Floor next"
// has the size of the program's list windows.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv)
{
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    const bool opener = argc > 1 && std::strcmp(argv[1], "--opener") == 0;
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    if (!opener) {
        window.resize(446, 275);
        if (text) {
            auto *label = new QLabel(QStringLiteral("A window of plain text, wrapped at the "
                                                    "width of the window like a notice."),
                                     &window);
            label->setWordWrap(true);
            label->setGeometry(40, 24, 366, 227);
        }
        window.show();
        return app.exec();
    }
    window.setGeometry(700, 520, 300, 200);
    auto *button = new QPushButton(QStringLiteral("Open"), &window);
    button->setGeometry(0, 0, 300, 200);
    QObject::connect(button, &QPushButton::clicked, [] {
        auto *next = new QWidget;
        next->setAttribute(Qt::WA_DeleteOnClose);
        next->setWindowTitle(QStringLiteral("Floor next"));
        next->setGeometry(575, 100, 446, 295);
        next->show();
    });
    window.show();
    return app.exec();
}
