// The main window's handlers.
#include "window/form1.h"

#include "motion/bounce.h"
#include "window/form1_layout.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(platform::TComponent* Owner) : TForm(Owner) {
    platform::ApplyLayout(*this, Form1Layout);
}

// Each tick moves the circle by the steps, turning at the field's edges.
void TForm1::Timer1Timer(platform::TObject*) {
    const BouncePosition next = BounceStep(Shape1->Left(), Shape1->Top(), Shape1->Width(),
                                           Shape1->Height(), Panel1->Width(), Panel1->Height());
    Shape1->SetLeft(next.Left);
    Shape1->SetTop(next.Top);
}
