// The push button, with its clicks sent to OnClick through the error boundary.
#include "platform/button.h"

#include <QPushButton>

#include "platform/application.h"

namespace platform {

TButton::TButton(TComponent* Owner) : TWinControl(Owner, new QPushButton) {
    QObject::connect(button(), &QPushButton::clicked, button(), [this] { Invoke(OnClick, this); });
}

QPushButton* TButton::button() const { return static_cast<QPushButton*>(Widget()); }

void TButton::CaptionChanged() {
    const QString caption = QString::fromStdString(Caption());
    button()->setText(caption);
    button()->setAccessibleName(caption);
}

}  // namespace platform
