// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The title bar is the style's own complex control, as a workspace's subwindow
// draws it; moving and resizing are left to the compositor (xdg_toplevel.move
// and .resize, through QWindow::startSystemMove and startSystemResize), and so
// is the window menu where the compositor shows one (.show_window_menu).
#include "platform/drawn_decoration.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWindow>
#include <algorithm>

#include "platform/host/wayland/wayland_window_menu.h"

namespace platform {

namespace {

// The border: wide enough to be taken hold of.
constexpr int kBorder = 4;
// Along an edge, this far from a corner the corner is taken.
constexpr int kCorner = 16;

class TitleBar final : public QWidget {
  public:
    explicit TitleBar(QWidget* Decoration) : QWidget(Decoration) { setMouseTracking(true); }

    QStyleOptionTitleBar Option() const {
        QStyleOptionTitleBar option;
        option.initFrom(this);
        const QWidget* decorated = window();
        option.rect = rect();
        option.text = decorated->windowTitle();
        option.icon = decorated->windowIcon();
        option.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                               Qt::WindowCloseButtonHint;
        option.titleBarState = static_cast<int>(decorated->windowState());
        option.subControls = QStyle::SC_All;
        if (decorated->isActiveWindow()) {
            option.state |= QStyle::State_Active;
            option.titleBarState |= QStyle::State_Active;
        } else {
            option.state &= ~QStyle::State_Active;
        }
        const QStyle::SubControl lit = pressed_ ? pressed_ : hovered_;
        if (lit) {
            option.activeSubControls = lit;
            option.state |= pressed_ ? QStyle::State_Sunken : QStyle::State_MouseOver;
        }
        return option;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionTitleBar option = Option();
        // A window without an icon of its own (the program's comes after its
        // first frame) gets the style's stock one, which Qt reads through its
        // image-format plugins: a file scan and three libraries loaded before
        // the first frame, for an icon replaced a moment later. The place is
        // left empty until the window's icon comes.
        if (option.icon.isNull()) option.subControls &= ~QStyle::SC_TitleBarSysMenu;
        style()->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, this);
    }

    void mousePressEvent(QMouseEvent* Event) override {
        if (Event->button() == Qt::RightButton) {
            // The compositor's own menu where it shows one: it can do what
            // the program's cannot (move to another workspace, keep above).
            // The press's place in the window is kept in fractions: under a
            // scale factor a whole logical pixel is more than one of the
            // compositor's.
            auto* decoration = static_cast<DrawnDecoration*>(window());
            if (!host::ShowCompositorWindowMenu(decoration->windowHandle(), Event->scenePosition()))
                decoration->ShowWindowMenu(Event->globalPosition().toPoint());
            return;
        }
        if (Event->button() != Qt::LeftButton) return;
        const QStyle::SubControl control = controlAt(Event->position().toPoint());
        if (isButton(control)) {
            pressed_ = control;
            update();
        } else if (QWindow* handle = window()->windowHandle()) {
            handle->startSystemMove();
        }
    }

    void mouseReleaseEvent(QMouseEvent* Event) override {
        if (Event->button() != Qt::LeftButton || !pressed_) return;
        const QStyle::SubControl pressed = pressed_;
        pressed_ = QStyle::SC_None;
        update();
        if (controlAt(Event->position().toPoint()) == pressed) act(pressed);
    }

    void mouseDoubleClickEvent(QMouseEvent* Event) override {
        if (Event->button() != Qt::LeftButton) return;
        if (!isButton(controlAt(Event->position().toPoint()))) act(QStyle::SC_TitleBarMaxButton);
    }

    void mouseMoveEvent(QMouseEvent* Event) override {
        const QStyle::SubControl control = controlAt(Event->position().toPoint());
        const QStyle::SubControl hovered = isButton(control) ? control : QStyle::SC_None;
        if (hovered != hovered_) {
            hovered_ = hovered;
            update();
        }
    }

    void leaveEvent(QEvent*) override {
        if (hovered_) {
            hovered_ = QStyle::SC_None;
            update();
        }
    }

  private:
    static bool isButton(QStyle::SubControl Control) {
        return Control == QStyle::SC_TitleBarMinButton || Control == QStyle::SC_TitleBarMaxButton ||
               Control == QStyle::SC_TitleBarNormalButton ||
               Control == QStyle::SC_TitleBarCloseButton;
    }

    QStyle::SubControl controlAt(QPoint Position) const {
        const QStyleOptionTitleBar option = Option();
        return style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, Position, this);
    }

    void act(QStyle::SubControl Control) {
        QWidget* decorated = window();
        switch (Control) {
            case QStyle::SC_TitleBarMinButton:
                decorated->showMinimized();
                break;
            case QStyle::SC_TitleBarMaxButton:
            case QStyle::SC_TitleBarNormalButton:
                if (decorated->isMaximized() || decorated->isMinimized())
                    decorated->showNormal();
                else
                    decorated->showMaximized();
                break;
            case QStyle::SC_TitleBarCloseButton:
                decorated->close();
                break;
            default:
                break;
        }
    }

    QStyle::SubControl pressed_ = QStyle::SC_None;
    QStyle::SubControl hovered_ = QStyle::SC_None;
};

int barHeight(const QWidget* Window) {
    QStyleOptionTitleBar option;
    option.initFrom(Window);
    option.titleBarFlags = Qt::Window | Qt::WindowTitleHint;
    return Window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, Window);
}

}  // namespace

QRect DrawnDecoration::TitleBarPart(QStyle::SubControl Part) const {
    const auto* bar = static_cast<const TitleBar*>(bar_);
    const QStyleOptionTitleBar option = bar->Option();
    const QRect part = style()->subControlRect(QStyle::CC_TitleBar, &option, Part, bar);
    return part.translated(bar->pos());
}

DrawnDecoration::DrawnDecoration(QWidget* Client)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      bar_(new TitleBar(this)),
      client_(Client) {
    setMouseTracking(true);
    client_->setParent(this);
    client_->show();
    // The pointer entering the bar or the client leaves the border: its
    // resize cursor is not theirs.
    bar_->installEventFilter(this);
    client_->installEventFilter(this);
    // Alt+Space opens the window menu, as a decoration's system menu does:
    // the program's own, since mutter shows its menu only for a pointer,
    // touch or tablet press, not for a key's serial (GNOME takes Alt+Space
    // for its own menu before it comes here).
    auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    menuKey->setContext(Qt::WindowShortcut);
    QObject::connect(menuKey, &QShortcut::activated, this,
                     [this] { ShowWindowMenu(bar_->mapToGlobal(bar_->rect().bottomLeft())); });
}

QMenu* DrawnDecoration::ShowWindowMenu(QPoint Where) {
    // The texts are those of Qt's own subwindow menu, so Qt's translations
    // give them in the user's language.
    const auto text = [](const char* Source) {
        return QCoreApplication::translate("QMdiSubWindow", Source);
    };
    delete menu_;
    menu_ = new QMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    const bool maximised = isMaximized(), minimised = isMinimized();
    const auto add = [this](const QString& Text, bool Enabled, auto Act) {
        QAction* action = menu_->addAction(Text);
        action->setEnabled(Enabled);
        QObject::connect(action, &QAction::triggered, this, Act);
        return action;
    };
    add(text("&Restore"), maximised || minimised, [this] { showNormal(); });
    add(text("&Move"), !maximised, [this] {
        if (QWindow* handle = windowHandle()) handle->startSystemMove();
    });
    add(text("&Size"), !maximised, [this] {
        if (QWindow* handle = windowHandle())
            handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge);
    });
    add(text("Mi&nimize"), !minimised, [this] { showMinimized(); });
    add(text("Ma&ximize"), !maximised, [this] { showMaximized(); });
    menu_->addSeparator();
    add(text("&Close"), true, [this] { close(); })->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // Not exec(): the ticks and the painting go on while the menu is open.
    menu_->popup(Where);
    return menu_;
}

bool DrawnDecoration::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Enter && (Watched == bar_ || Watched == client_)) unsetCursor();
    return QWidget::eventFilter(Watched, Event);
}

host::DecorationMargins DrawnDecoration::MarginsFor(const QWidget* Window) {
    return {kBorder, kBorder, kBorder + barHeight(Window), kBorder};
}

bool DrawnDecoration::event(QEvent* Event) {
    switch (Event->type()) {
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::WindowStateChange:
        case QEvent::ActivationChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            bar_->update();
            break;
        case QEvent::FontChange:
            // The bar's height follows the font.
            resizeEvent(nullptr);
            break;
        default:
            break;
    }
    return QWidget::event(Event);
}

void DrawnDecoration::resizeEvent(QResizeEvent*) {
    const host::DecorationMargins m = Margins();
    bar_->setGeometry(m.Left, kBorder, std::max(0, width() - m.Left - m.Right), m.Top - kBorder);
    client_->setGeometry(m.Left, m.Top, std::max(1, width() - m.Left - m.Right),
                         std::max(1, height() - m.Top - m.Bottom));
}

void DrawnDecoration::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The border in the window colour, its outer line in the style's shadow.
    const QRect all = rect();
    painter.fillRect(all, palette().color(QPalette::Window));
    painter.setPen(palette().color(isActiveWindow() ? QPalette::Dark : QPalette::Mid));
    painter.drawRect(all.adjusted(0, 0, -1, -1));
}

Qt::Edges DrawnDecoration::EdgesAt(QSize Size, QPoint Position) {
    const int x = Position.x(), y = Position.y(), w = Size.width(), h = Size.height();
    const bool nearLeft = x < kBorder, nearRight = x >= w - kBorder;
    const bool nearTop = y < kBorder, nearBottom = y >= h - kBorder;
    if (!nearLeft && !nearRight && !nearTop && !nearBottom) return {};
    // One edge per side: on a decoration too small for the borders or the corners
    // to stay apart, a point takes the side of the half it lies in.
    const auto side = [](bool first, bool second, bool inFirstHalf) {
        return first && second ? (inFirstHalf ? -1 : 1) : first ? -1 : second ? 1 : 0;
    };
    // -1 for the left (top) side, 1 for the right (bottom), 0 for neither.
    const int across = side(nearLeft, nearRight, 2 * x < w);
    const int down = side(nearTop, nearBottom, 2 * y < h);
    // On the top or bottom border, a corner's width from a side takes that
    // side too; and so on the left and right borders.
    const int horizontal = across != 0 ? across : side(x < kCorner, x >= w - kCorner, 2 * x < w);
    const int vertical = down != 0 ? down : side(y < kCorner, y >= h - kCorner, 2 * y < h);
    Qt::Edges edges;
    if (horizontal != 0) edges |= horizontal < 0 ? Qt::LeftEdge : Qt::RightEdge;
    if (vertical != 0) edges |= vertical < 0 ? Qt::TopEdge : Qt::BottomEdge;
    return edges;
}

Qt::Edges DrawnDecoration::edgesAt(QPoint Position) const {
    if (isMaximized() || isFullScreen()) return {};
    return EdgesAt(size(), Position);
}

void DrawnDecoration::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    const Qt::Edges edges = edgesAt(Event->position().toPoint());
    if (QWindow* handle = windowHandle(); handle && edges) handle->startSystemResize(edges);
}

void DrawnDecoration::mouseMoveEvent(QMouseEvent* Event) {
    const Qt::Edges edges = edgesAt(Event->position().toPoint());
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else if (edges)
        shape = Qt::SizeVerCursor;
    if (shape == Qt::ArrowCursor)
        unsetCursor();
    else
        setCursor(shape);
}

}  // namespace platform
