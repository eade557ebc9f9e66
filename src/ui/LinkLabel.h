#pragma once

#include <QLabel>

namespace velmora {

// A label that reads as a link: blue, underlined, a hand cursor, and a click signal on the
// left button's release over it.
class LinkLabel final : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace velmora
