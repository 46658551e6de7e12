#pragma once

#include <vector>

#include "enemy/EnemyObserver.h"

// Several listeners to one enemy (the decision log, the live window), told in the order added.
class EnemyObserverList final : public EnemyObserver {
 public:
  void Add(EnemyObserver& observer) { observers_.push_back(&observer); }
  bool Empty() const { return observers_.empty(); }

  void Fell(const clsEnemy& enemy, const FallingCheck& fall) override {
    for (EnemyObserver* observer : observers_) observer->Fell(enemy, fall);
  }
  void EntersCell(const clsEnemy& enemy, const Coord& cell) override {
    for (EnemyObserver* observer : observers_) observer->EntersCell(enemy, cell);
  }
  void IfDecided(const clsEnemy& enemy, const ScriptCheck& check) override {
    for (EnemyObserver* observer : observers_) observer->IfDecided(enemy, check);
  }
  void Commanded(const clsEnemy& enemy, int32_t entry, const ScriptEntry& command) override {
    for (EnemyObserver* observer : observers_) observer->Commanded(enemy, entry, command);
  }

 private:
  std::vector<EnemyObserver*> observers_;
};
