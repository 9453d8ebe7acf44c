// The floors the benchmarks measure the program against: the least a Qt
// Widgets program does to show one titled window (of the notice's size), and,
// with --opener, to open one more titled window on a click.
//
//   qt_floor            one window, "Floor"
//   qt_floor --text     the same window showing one label of text
//   qt_floor --opener   "Floor" is one push button; each click on it opens a
//                       new window, "Floor next", gone again when closed
//   qt_floor --forms    the start-up form's window made of plain Qt widgets,
//                       whose clicks open the other forms' windows made the
//                       same way, as the program's do (see formCopy)
//
// With --opener "Floor" sits below and right of the area the program's
// windows use, so the click benchmark can run both side by side; "Floor next"
// has the size of the program's list windows.
#include "floor_forms.h"

#include "forms/all_forms.h"
#include "runtime/qt/widgets/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace veltrano;

QString text(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

QRect pixels(const Rect &r)
{
    return {toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height)};
}

QColor colour(Color c) { return QColor(c.red(), c.green(), c.blue()); }

void setColour(QWidget &w, QPalette::ColorRole role, Color c)
{
    QPalette p = w.palette();
    p.setColor(role, colour(c));
    w.setPalette(p);
}

QWidget *formCopy(const FormDef &form, QWidget *opener);

// Where the catalogue sends a click on `control` of `form`: the form it
// opens over it, if it opens one.
const FormDef *opens(const FormDef &form, std::string_view control)
{
    const Catalogue &catalogue = veltrano::catalogue();
    const EventBinding *row = findBinding(catalogue.bindings, form.name, control, Event::Click);
    return row && row->action == Action::ShowModal ? catalogue.find(row->target) : nullptr;
}

// What a click does that opens `target` over `window`.
std::function<void()> openOver(const FormDef *target, QWidget *window)
{
    if (target == nullptr)
        return {};
    return [target, window] { formCopy(*target, window)->show(); };
}

// A picture that acts on a click as a push button does: released over it.
class Picture final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        pressed_ = event->button() == Qt::LeftButton;
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && std::exchange(pressed_, false) &&
            rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }

private:
    bool pressed_ = false;
};

void addItems(QWidget *menu, const FormDef &form, std::span<const MenuItemDef> items,
              QWidget *window)
{
    for (const MenuItemDef &item : items) {
        if (!item.children.empty()) {
            auto *sub = new QMenu(text(item.caption), menu);
            addItems(sub, form, item.children, window);
            if (auto *bar = qobject_cast<QMenuBar *>(menu))
                bar->addMenu(sub);
            else
                static_cast<QMenu *>(menu)->addMenu(sub);
            continue;
        }
        auto *action = new QAction(text(item.caption), menu);
        menu->addAction(action);
        if (auto open = openOver(opens(form, item.name), window))
            QObject::connect(action, &QAction::triggered, window, open);
    }
}

// The form's window as plain Qt builds it: a widget of the client area's
// size and back colour under a menu bar if the form has one, and on it one
// QPushButton, word-wrapped QLabel or QLabel showing the picture per
// control, at the control's rectangle, in the control's font. Buttons lie in
// front, as they do in the program's windows. Every control and menu item
// whose click opens a form opens that form's copy over this one. With no
// opener it is a main window, as the start-up form is.
QWidget *formCopy(const FormDef &form, QWidget *opener)
{
    QWidget *window = nullptr;
    if (opener == nullptr) {
        window = new QWidget;
    } else {
        // Modal over its opener and transient for it, as every window the
        // program opens must be: the window manager and Qt's modality have
        // their share of each click.
        window = new QWidget(opener, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        window->setWindowModality(Qt::ApplicationModal);
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(form.caption.empty() ? QStringLiteral(" ") : text(form.caption));
    const QRect client = pixels(form.rect);
    int menuHeight = 0;
    if (!form.menu.empty()) {
        auto *bar = new QMenuBar(window);
        addItems(bar, form, form.menu, window);
        menuHeight = bar->heightForWidth(client.width());
        bar->setGeometry(0, 0, client.width(), menuHeight);
    }
    auto *area = new QWidget(window);
    area->setGeometry(0, menuHeight, client.width(), client.height());
    area->setAutoFillBackground(true);
    setColour(*area, QPalette::Window, form.back);

    std::vector<const ControlDef *> order;
    for (const ControlDef &c : form.controls)
        order.push_back(&c);
    std::reverse(order.begin(), order.end());
    std::stable_partition(order.begin(), order.end(),
                          [](const ControlDef *c) { return c->kind != Kind::CommandButton; });
    std::reverse(std::find_if(order.begin(), order.end(),
                              [](const ControlDef *c) { return c->kind == Kind::CommandButton; }),
                 order.end());
    for (const ControlDef *c : order) {
        QWidget *w = nullptr;
        QRect r = pixels(c->rect);
        const FormDef *target = opens(form, c->name);
        switch (c->kind) {
        case Kind::CommandButton: {
            auto *button = new QPushButton(text(c->caption), area);
            if (c->back)
                setColour(*button, QPalette::Button, *c->back);
            if (auto open = openOver(target, window))
                QObject::connect(button, &QPushButton::clicked, window, open);
            w = button;
            break;
        }
        case Kind::Label: {
            auto *label = new QLabel(area);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setText(text(c->caption));
            label->setAlignment(Qt::AlignTop | (c->align == Align::Left    ? Qt::AlignLeft
                                                : c->align == Align::Right ? Qt::AlignRight
                                                                           : Qt::AlignHCenter));
            label->setAutoFillBackground(true);
            setColour(*label, QPalette::Window, c->back.value_or(kWhite));
            setColour(*label, QPalette::WindowText, c->fore.value_or(Color{}));
            w = label;
            break;
        }
        case Kind::Image: {
            auto *picture = new Picture(area);
            if (c->picture)
                picture->setPixmap(QPixmap(text(c->picture->resource), "BMP"));
            picture->setScaledContents(c->stretch);
            if (!c->stretch && c->picture)
                r.setSize(picture->pixmap().size());
            picture->onClick = openOver(target, window);
            w = picture;
            break;
        }
        }
        w->setFont(c->font ? qt::toQFont(*c->font) : qt::defaultFont());
        w->setGeometry(r);
    }
    window->setGeometry(client.x() + bench::floor_forms::kShift, client.y() - menuHeight,
                        client.width(), client.height() + menuHeight);
    return window;
}

int forms(int argc, char **argv)
{
    // As the program: the menu bar in the window, and the forms' faces.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(argc, argv);
    const Catalogue &catalogue = veltrano::catalogue();
    qt::installFontSubstitutions();
    qt::setDefaultFont(catalogue.defaultFont);
    QApplication::setFont(qt::defaultFont());
    formCopy(*catalogue.find(catalogue.startupForm), nullptr)->show();
    return app.exec();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--forms") == 0)
        return forms(argc, argv);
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
