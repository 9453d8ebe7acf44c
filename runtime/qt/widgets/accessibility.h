// What assistive technology hears of the program's windows: Qt's own
// accessibility layer, told by each widget what it is, with interfaces of
// the widgets' own only where Qt's would say the wrong thing.
#pragma once

#include <QAccessible>
#include <QString>

#include <string_view>

class QMenuBar;
class QObject;
class QWidget;

namespace veltrano::qt {

// Call once after the application object exists.
void installAccessibility();

// A caption as speech should have it: runs of spaces folded into one and
// the ends trimmed. The label itself keeps every space.
QString foldedForSpeech(std::string_view caption);

// Makes a widget's accessible interface where Qt's for its class would not
// do. Give it before the widget is parented: Qt may ask for a widget's
// interface the moment it has a parent, and keeps the first answer.
using AccessibleMaker = QAccessibleInterface *(*)(QWidget *);
void giveAccessible(QWidget &widget, AccessibleMaker make);

// How every control and the menu bar get their parent: the maker of their
// own interface first, if they have one, then the parent. Only the maker
// must come first; an interface reads the name, text and state when it is
// asked, so those may be set after.
void giveParent(QWidget &widget, QWidget *parent, AccessibleMaker make = nullptr);

// Lists a client area's controls to assistive technology in reading order,
// top to bottom and then left to right, whatever order they are stacked in.
// The first before the area is parented, the second once its controls are
// on it: they never move after.
void listInReadingOrder(QWidget &area);
void sortIntoReadingOrder(QWidget &area);

// True while a window above keeps the object's window from input. Qt's
// modality keeps the input away, but without this the controls would go on
// claiming to be enabled.
bool blocked(const QObject &object);
// The state with, while the object is blocked, neither enabled nor
// focusable.
QAccessible::State withBlocked(QAccessible::State state, const QObject &object);

// Marks the object blocked or free, as blocked() answers. A menu bar or
// menu is marked before its items are added: that makes them a form's.
void markBlocked(QObject &object, bool blocked);
// Tells assistive technology that a control, or the items of a menu bar and
// of the menus that drop from it, have stopped or started taking input.
void announceBlocked(QWidget &control);
void announceBlocked(const QMenuBar &bar);

}  // namespace veltrano::qt
