// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The measurement probe for the Qt programs: counts the field's paints (the
// first is the first frame), takes the ticks it is told of, and ends the
// program when the measurement is over. Built only into the benchmark binaries.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include "recorder.h"

namespace bench {

class Probe : public QObject {
  public:
    // Field: the widget whose paints are counted.
    explicit Probe(QWidget* Field) : field_(Field) { Field->installEventFilter(this); }

    static std::pair<int, int> steps() { return bench::steps(); }
    void tick() { recorder_.tick(); }

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && recorder_.paint()) {
            announceWindow(static_cast<unsigned long>(field_->window()->winId()));
            QTimer::singleShot(static_cast<int>(recorder_.warmupMs()), this, [this] {
                recorder_.begin();
                QTimer::singleShot(static_cast<int>(recorder_.measureMs()), this, [this] {
                    recorder_.finish();
                    QCoreApplication::quit();
                });
            });
        }
        return false;
    }

  private:
    QWidget* field_;
    Recorder recorder_;
};

}  // namespace bench
