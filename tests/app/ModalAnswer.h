#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace velmora::test {

// Acts on the next modal window that opens, from inside its own event loop: the way a
// user answers a box. `act` gets the modal window. The returned timer may be deleted
// to take the answer back when no box came.
inline QTimer* AnswerNextModal(std::function<void(QWidget*)> act, QWidget* notThis = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, notThis] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == notThis || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
    return timer;
}

} // namespace velmora::test
