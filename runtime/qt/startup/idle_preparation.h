// Work a later window would otherwise do at the click that opens it, done
// instead while the program waits for its user.
#pragma once

#include "runtime/catalogue.h"

#include <QBasicTimer>
#include <QFont>
#include <QObject>
#include <QString>

#include <cstddef>
#include <string_view>
#include <vector>

namespace veltrano::qt {

// Once the start-up form's window has first been drawn, loads every face and
// size the forms draw with and renders the glyphs of their captions, a few
// characters per pass of the event loop, so the first window to use a face
// finds it ready. Stops for good at the first key or button press after that, so it
// never stands in the way of a click.
class IdlePreparation final : public QObject {
public:
    // Watches the application's events from now on; needs the application
    // object.
    IdlePreparation(const Catalogue &catalogue, QObject *parent);
    ~IdlePreparation() override;

    std::size_t faces() const { return faces_.size(); }
    // The faces prepared to their last character.
    std::size_t prepared() const { return next_; }
    bool running() const { return timer_.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // A face and size the forms use, with every character drawn in it.
    struct Face {
        QFont font;
        QString characters;
    };

    void stop();

    std::string_view startupForm_;
    // Kept after they are prepared, so the faces stay loaded for the windows
    // still to come.
    std::vector<Face> faces_;
    std::size_t next_ = 0;
    qsizetype nextCharacter_ = 0;
    bool stopped_ = false;
    QBasicTimer timer_;
};

// The program's one preparation, owned by the application object. Call once,
// before the event loop runs.
void prepareWhenIdle(const Catalogue &catalogue);

}  // namespace veltrano::qt
