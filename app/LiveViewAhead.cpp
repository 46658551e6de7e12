// The live view's forecast: when it starts again and how much of it runs in each pass.
#include "app/LiveView.h"
#include "app/Session.h"

namespace {

// What a running window gives the forecast of each pass: a tenth of the 10 ms it lasts.
constexpr std::chrono::microseconds kBudgetOfAPass{1000};
// A held window keeps no pace: the forecast is done at once.
constexpr std::chrono::microseconds kBudgetWhileHeld{1000000};

}  // namespace

void LiveView::StartedUp(const clsEnemy& enemy) {
  enemy_ = &enemy;
  ForecastAgain();
  Show();
}

void LiveView::ForecastAgain() {
  if (!enemy_ || !state_.OverlayShown) return;
  lookahead_.StartFrom(*enemy_, state_.Pass);
  Foresee();
}

void LiveView::Foresee() {
  lookahead_.Work(session_.Paused() ? kBudgetWhileHeld : kBudgetOfAPass);
}
