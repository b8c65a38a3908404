// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The program as it ships, with the measurement probe attached: started by
// the real entry point's steps, then steered by TIVOLAN_BENCH_STEPS and
// TIVOLAN_BENCH_INTERVAL_MS, typed into the edits as a user would.
#include <string>

#include "platform/application.h"
#include "probe.h"
#include "window/form1.h"
#include "window/program.h"

int main(int argc, char* argv[]) {
    PrepareProgram();
    platform::TApplication application(argc, argv);
    StartProgram(application);
    bench::Probe probe(Form1->Panel1->Widget());
    const platform::TNotifyEvent tick = Form1->Timer1->OnTimer();
    Form1->Timer1->SetOnTimer([&](platform::TObject* sender) {
        probe.tick();
        tick(sender);
    });
    const auto [x, y] = bench::Probe::steps();
    const auto text = [](int v) {
        const std::string s = std::to_string(v);
        return std::u16string(s.begin(), s.end());
    };
    Form1->LabeledEdit1->SetText(text(x));
    Form1->LabeledEdit2->SetText(text(y));
    Form1->LabeledEdit3->SetText(text(static_cast<int>(bench::intervalMs())));
    return application.Run();
}
