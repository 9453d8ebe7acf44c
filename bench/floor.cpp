// The floor the start-up benchmark measures the program against: the least a
// Qt Widgets program does to show one titled window, of the notice's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(446, 275);
    window.show();
    return app.exec();
}
