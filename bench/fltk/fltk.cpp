// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The same window written against FLTK 1.3, as a second yardstick for the
// benchmark: a light toolkit that draws straight into a single-buffered X
// window. A repeating timeout ticks at the interval and moves the circle; the
// field redraws only the circle's old and new boxes (their union), so each
// tick that moves the circle is one frame.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../recorder.h"

namespace {

// The aqua field with its bevel and the navy circle, in the field's coordinates.
class Field : public Fl_Widget {
  public:
    static constexpr int kSize = 65;
    Field(int X, int Y, int W, int H) : Fl_Widget(X, Y, W, H) {}

    int left = 256, top = 288;
    bench::Recorder* recorder = nullptr;
    Fl_Window* shown = nullptr;

    // Schedules a redraw of a rectangle of the field; the window clips the
    // drawing to the union of what was scheduled.
    void Damage(int X, int Y, int W, int H) { damage(FL_DAMAGE_ALL, x() + X, y() + Y, W, H); }

  protected:
    void draw() override {
        // The circle may reach past the field's edge before it turns: the
        // field clips, as a widget does.
        fl_push_clip(x(), y(), w(), h());
        const int r = x() + w() - 1, b = y() + h() - 1;
        fl_color(fl_rgb_color(0, 255, 255));
        fl_rectf(x(), y(), w(), h());
        fl_color(FL_WHITE);
        fl_line(x(), y(), r, y());
        fl_line(x(), y(), x(), b);
        fl_color(fl_rgb_color(160, 160, 160));
        fl_line(x(), b, r, b);
        fl_line(r, y(), r, b);
        fl_color(fl_rgb_color(0, 0, 128));
        fl_pie(x() + left, y() + top, kSize, kSize, 0, 360);
        fl_color(FL_BLACK);
        fl_arc(x() + left, y() + top, kSize, kSize, 0, 360);
        fl_pop_clip();
        if (recorder->paint()) OnFirstPaint();
    }

  private:
    // Announces the window and starts the warm-up, then the measurement.
    void OnFirstPaint() {
        bench::announceWindow(static_cast<unsigned long>(fl_xid(shown)));
        Fl::add_timeout(static_cast<double>(recorder->warmupMs()) / 1e3, Begin, this);
    }
    static void Begin(void* data) {
        auto* self = static_cast<Field*>(data);
        self->recorder->begin();
        Fl::add_timeout(static_cast<double>(self->recorder->measureMs()) / 1e3, Finish, self);
    }
    static void Finish(void* data) {
        auto* self = static_cast<Field*>(data);
        self->recorder->finish();
        // With its only window hidden, Fl::run() returns.
        self->shown->hide();
    }
};

// The program's state: the field, the steps and the tick timer.
struct Bouncer {
    Field* field = nullptr;
    bench::Recorder* recorder = nullptr;
    int stepX = 0, stepY = 0;
    double intervalS = 0.005;
    bool running = false;

    static void Tick(void* data) {
        auto* self = static_cast<Bouncer*>(data);
        // Counted from the expiry that was due, not from now: no drift.
        Fl::repeat_timeout(self->intervalS, Tick, self);
        self->recorder->tick();
        Field& f = *self->field;
        const int oldLeft = f.left, oldTop = f.top;
        if (f.left <= 0 || f.left + Field::kSize >= f.w()) self->stepX = -self->stepX;
        if (f.top <= 0 || f.top + Field::kSize >= f.h()) self->stepY = -self->stepY;
        f.left += self->stepX;
        f.top += self->stepY;
        if (f.left == oldLeft && f.top == oldTop) return;
        const int l = std::min(oldLeft, f.left), t = std::min(oldTop, f.top);
        f.Damage(l, t, std::max(oldLeft, f.left) + Field::kSize - l,
                 std::max(oldTop, f.top) + Field::kSize - t);
    }
    void Start() {
        if (running) return;
        running = true;
        Fl::add_timeout(intervalS, Tick, this);
    }
    void Stop() {
        running = false;
        Fl::remove_timeout(Tick, this);
    }
};

int ToInt(const Fl_Widget* w) { return std::atoi(static_cast<const Fl_Input*>(w)->value()); }

}  // namespace

int main() {
    bench::Recorder recorder;
    Bouncer bouncer;
    bouncer.recorder = &recorder;

    Fl_Window window(292, 173, 732, 479, "Тиволан");
    auto* field = new Field(8, 8, 705, 385);
    field->recorder = &recorder;
    field->shown = &window;
    bouncer.field = field;
    auto* start = new Fl_Button(8, 416, 75, 25, "Пуск");
    auto* stop = new Fl_Button(96, 416, 75, 25, "Стоп");
    start->labelsize(12);
    stop->labelsize(12);
    start->callback([](Fl_Widget*, void* b) { static_cast<Bouncer*>(b)->Start(); }, &bouncer);
    stop->callback([](Fl_Widget*, void* b) { static_cast<Bouncer*>(b)->Stop(); }, &bouncer);

    static const char* const labels[] = {"Шаг по вертикали", "Шаг по горизонтали",
                                         "Шаг по времени"};
    Fl_Input* edits[3];
    for (int i = 0; i < 3; ++i) {
        auto* label = new Fl_Box(224 + 112 * i, 400, 110, 13, labels[i]);
        label->labelsize(11);
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        edits[i] = new Fl_Input(224 + 112 * i, 416, 97, 21);
        edits[i]->textsize(12);
        edits[i]->when(FL_WHEN_CHANGED);
    }
    edits[0]->callback([](Fl_Widget* w, void* b) { static_cast<Bouncer*>(b)->stepX = ToInt(w); },
                       &bouncer);
    edits[1]->callback([](Fl_Widget* w, void* b) { static_cast<Bouncer*>(b)->stepY = ToInt(w); },
                       &bouncer);
    edits[2]->callback(
        [](Fl_Widget* w, void* data) {
            auto* b = static_cast<Bouncer*>(data);
            b->intervalS = static_cast<double>(std::max(ToInt(w), 1)) / 1e3;
            // A new interval starts a new period, as with a restarted timer.
            if (b->running) {
                b->Stop();
                b->Start();
            }
        },
        &bouncer);
    window.end();

    // The steps and the interval go in through the edits, as a user types them.
    const auto [x, y] = bench::steps();
    const std::string texts[] = {std::to_string(x), std::to_string(y),
                                 std::to_string(bench::intervalMs())};
    for (int i = 0; i < 3; ++i) {
        edits[i]->value(texts[i].c_str());
        edits[i]->do_callback();
    }
    bouncer.Start();
    window.show();
    return Fl::run();
}
