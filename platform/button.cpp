// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The push button, with its clicks sent to OnClick through the error boundary;
// Space, Return and keypad Enter press it when it has the focus.
#include "platform/button.h"

#include <QKeyEvent>
#include <QPushButton>

#include "platform/invoke.h"

namespace platform {

namespace {

// A push button that Return and keypad Enter press when it has the focus, as
// Space does. Qt's button takes Enter only as a dialog's default button.
class ButtonWidget final : public QPushButton {
  protected:
    void keyPressEvent(QKeyEvent* Event) override {
        const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
        if (enter && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!Event->isAutoRepeat()) click();
            Event->accept();
            return;
        }
        QPushButton::keyPressEvent(Event);
    }
};

}  // namespace

TButton::TButton(TComponent* Owner) : TWinControl(Owner, new ButtonWidget) {
    QObject::connect(button(), &QPushButton::clicked, button(), [this] { Invoke(OnClick, this); });
}

QPushButton* TButton::button() const { return static_cast<QPushButton*>(Widget()); }

void TButton::CaptionChanged() {
    const QString caption = QString::fromStdString(Caption());
    button()->setText(caption);
    button()->setAccessibleName(caption);
}

}  // namespace platform
