#pragma once
// The talent screen of the hub: three rows of tiles, one tile per rank of each talent of the row,
// ordered by rank, so the player buys rank I of every talent of a row before any rank II. Only
// the first tile not yet bought in a row can be bought; its price is the talent's cost times the
// rank it leads to. A detail panel shows a tapped tile, and a pulsing badge on the talent tab
// says that one of the rows' next tiles is affordable.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combat/talent_so.h"
#include "platform/core/engine_singleton.h"
#include "platform/core/task.h"
#include "platform/ui/ui.h"

struct MyTalent;

class NewTalentManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "NewTalentManager";
  static void Describe(platform::TypeBuilder<NewTalentManager>& t);

  // One tile: a rank of a talent within its row.
  struct TalentPersonal {
    int id = 0;  // running number of the tile within its row, before sorting
    std::shared_ptr<Kavrel::TalentSO> talentSO;
    bool alreadyBuy = false;  // kept as the tile was made; the screen reads the record instead
    int level = 1;  // the rank the tile stands for, 1 .. maxRank
    platform::Handle<platform::Object> tile;  // the tile object made for it
  };

  static platform::EngineSingleton<NewTalentManager> instance;
  std::vector<std::shared_ptr<Kavrel::TalentSO>> talentSOs;  // every talent; each gets a record entry
  std::vector<std::shared_ptr<Kavrel::TalentSO>> baris1, baris2, baris3;  // the three rows
  std::vector<TalentPersonal> talent1, talent2, talent3;  // their tiles, rebuilt on every refresh
  // Holds the row containers "GroupTalent1" .. "GroupTalent3".
  platform::Handle<platform::Object> content;
  // The tile template (children "txtName", "icon", "CanUpgrade"; a button on its root), inactive.
  platform::Handle<platform::Object> talentPiece;
  platform::Vec2 tileSize{86.3235f, 86.3235f};
  std::shared_ptr<platform::Sprite> spriteTalentNonactive, spriteTalentActive;
  platform::Handle<platform::CanvasGroup> panelInfo;
  platform::Handle<platform::Text> txtNameTalent, txtDescTalent, txtBonusEffect, txtPrice;
  platform::Handle<platform::Image> iconTalent;
  // Buy, or a status button whose first child's text reads "Locked" or "Activated".
  platform::Handle<platform::Button> buttonBuy, buttonActivated;
  platform::Handle<platform::ScrollRect> scrollRect;
  platform::Handle<platform::RectTransform> contentPanel;
  platform::Handle<platform::Object> target;  // the tile to scroll to
  platform::Handle<platform::Object> notifTalent;  // the badge of an affordable upgrade
  std::vector<TalentPersonal> kumpulanAcuanTalents;  // each row's next tile, from the last refresh
  // Authored with the panel; nothing reads them.
  std::shared_ptr<platform::Sprite> spriteLock, spriteUnlock;
  std::vector<platform::Handle<platform::Object>> transformsBaris1;
  platform::Handle<platform::Object> acuanBaris2;

  static constexpr float kFadeSeconds = 0.2f;
  static constexpr int kRow1WaitMs = 50, kOtherRowsWaitMs = 100, kNotifWaitMs = 100;
  static constexpr float kBadgeScale = 1.2f, kBadgeSeconds = 0.3f;

  // Full refresh: the one-time refund of an old record, the missing record entries, the rows.
  void InitALL();
  // Adds a rank-0 entry for every talent (of the list and of the rows) that has none.
  void InitTalent();
  // Gives coins back for the bought ranks and sets every rank to 0.
  void RefundConfirm();
  void InitTalentUIAndSetupTalent();
  void BarisToTalentPersonal(const std::vector<std::shared_ptr<Kavrel::TalentSO>>& baris,
                             std::vector<TalentPersonal>& talentPersonalList);
  // Makes one row's tile objects at once and marks its next tile after the row's wait.
  platform::Task SetupTalent(std::vector<TalentPersonal>& talentPersonalID, std::string parentTalent,
                             std::string idBaris);
  // Opens the detail panel for a tile; with canUpgrade, its buy button buys the talent's next rank.
  void Selected(const TalentPersonal& talent, bool canUpgrade);
  // Buys the next rank of the tile's talent, or says that the coins are not enough.
  void UpgradeTalent(const TalentPersonal& talent, MyTalent& myTalent);
  void CloseInfo();
  static std::string IntToRomawi(int acuan);
  static std::string TypeBuffToText(Kavrel::TalentSO::TypeBuff type);
  platform::Task ScrollToCurrent();
  platform::Task SetupNotif();

  // The price of a talent's next rank: its cost times the rank it leads to.
  static int PriceOf(const Kavrel::TalentSO& talent, int currentLevel);
  // The first tile of a row (sorted by rank, the row's order kept within a rank) not yet bought.
  static const TalentPersonal* FirstNotBought(const std::vector<TalentPersonal>& row);
  // The sorted tiles of a row: by rank, and within a rank in the row's order.
  static void SortByLevel(std::vector<TalentPersonal>& row);
  // The asset name of a talent, its identity in the record.
  static std::string IdOf(const Kavrel::TalentSO& talent);

  void OnWake() override { instance = this; }
  void OnStart() override;
  void OnDestroy() override;

 private:
  // What the buy button offers: the talent at the rank it had when the panel opened, for the
  // refresh it opened in. A tap buys only while the offer is live, and the offer ends with it.
  struct Offer {
    bool live = false;
    std::string talent;
    int rank = 0;
    uint64_t generation = 0;
  };
  void Buy();
  MyTalent* EntryOf(const Kavrel::TalentSO& talent);
  std::vector<TalentPersonal>* Row(int index);
  void SetPanelShown(bool shown, bool fade);
  void Bind(platform::Button& button, std::function<void()> fn);
  static platform::Task MarkNextTile(platform::Handle<NewTalentManager> self, int row, int waitMs, uint64_t generation);
  static platform::Task Notif(platform::Handle<NewTalentManager> self, uint64_t generation);
  static platform::Task Scroll(platform::Handle<NewTalentManager> self, uint64_t generation);

  Offer offer_;
  uint64_t generation_ = 0;  // one more on every rebuild of the rows
  int rowsMarked_ = 0;  // rows of the current rebuild whose next tile has been marked
};
