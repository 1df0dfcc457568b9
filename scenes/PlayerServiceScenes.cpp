// The player services' scenes.
//
// "DailyLeaderboard", "WeeklyLeaderboard", "MonthlyLeaderboard": one design in three copies.
//   Canvas
//     Title, Daily / Weekly / Monthly (buttons: load each board), Header (Rank, Name, Prize)
//     Leaderboard     the screen (GetLeaderBoard, WeeklyGetLeaderBoard or MonthlyGetLeaderBoard)
//     List            the rows, "Row1", "Row2", ... each with the texts Rank, Name, Prize; drag to scroll
//     Back            to "MenuScene"
//
// "CashOut":
//   Canvas
//     Title, Balance (live coins), Back (to "MenuScene")
//     CashOut         carries redeemselection
//     Choose          the choosing steps:
//       Offers          the offer list: Offer1 ... Offer4 (Redeem), each with the texts Payout and Price
//       ServiceChoice   PayPal, Paytm (buttons), Back (to the offers)
//     PaypalForm      PaypalId, Name, Email (fields), Submit, Back
//     PaytmForm       Number, Name, Email (fields), Submit, Back
//   Messages (a canvas over the screen's)
//     LessCoins       Box/Message, Box/Ok      DetailsError    Box/Message, Box/Ok
//     Sending         Box/Message              Success         Box/Message, Box/Ok (to "MenuScene")
//     Refused         Box/Message, Box/Ok
//
// "Settings":
//   Canvas: Title, Sound (button), ClearSettings (button, ClearPlayerPrefs; asks through ClearConfirm/Box
//   with Clear and Cancel), Cleared (notice), Addresses, Back (to "MenuScene"); the back key quits
//   (QuitOnEscapeOrBack on "Settings").
//
// "GameFinishWindow": the results window as the shell's own game would carry it, for scripts
// (`show-results`).
//   Canvas/Window (inactive until shown): Slot1 ... Slot4 (Avatar, Name, Highlight, Place), Prize1, Prize2
//   (badges with a Text each), Close (to "MenuScene"); the controller sits on "GameFinishWindowController".
#include "assets/CashOutOffers.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/ModalPanel.h"
#include "platform/engine/Text.h"
#include "scenes/AllScenes.h"
#include "scenes/SceneKit.h"
#include "services/CashOut.h"
#include "services/ClearPlayerPrefs.h"
#include "services/CoinsLabel.h"
#include "services/GameFinishWindowController.h"
#include "services/LeaderBoards.h"
#include "services/QuitOnEscapeOrBack.h"
#include "services/ScrollingList.h"
#include "services/SettingsScreen.h"

namespace scenes {

namespace {

const engine::Color kInk = engine::Color::Rgb(40, 44, 70);
const engine::Color kTitle{1, 0.95f, 0.8f, 1};

// The button is anchored to the parent's bottom centre, so offset counts from there: {0, 300} puts
// it 300 units up. The engine comes from the parent, and the listener holds a reference to it
// rather than to the parent.
void BackToMenu(engine::Object* parent, engine::Vec2 offset) {
    engine::Engine& e = parent->engine();
    MakeButton(parent, "Back", "Back", {0.5f, 0}, offset, {520, 150}, [&e] { e.LoadScene("MenuScene"); },
               "Back", {"button", {}});
}

// ---- leaderboards ----

struct BoardKind {
    const char* scene;
    const char* title;
    const char* statistic;
    const char* empty;  // what an empty board says
};
const BoardKind kBoards[] = {
    {"DailyLeaderboard", "Daily leaderboard", "Daily Wins", "No wins yet today"},
    {"WeeklyLeaderboard", "Weekly leaderboard", "Weekly Wins", "No wins yet this week"},
    {"MonthlyLeaderboard", "Monthly leaderboard", "Monthly Wins", "No wins yet this month"}};

// Returns a builder instead of a row, so the screen can make as many rows as it has entries. Row
// may be any component with the members posText, Nametext and PrizeText; the three texts start
// empty and are reached through them.
template <typename Row>
engine::Template RowTemplate() {
    return [](engine::Engine&, engine::Object* list) {
        // The count is taken before the panel exists, so an empty list yields "Row1" and a list
        // with two children "Row3". The offset is the same for every row; spacing them out is not
        // done here.
        engine::Object* row = MakePanel(list, "Row" + std::to_string(list->childCount() + 1), {0.5f, 1},
                                        {0, -45}, {980, 84}, {"panel", {1, 1, 1, 0.92f}, false});
        auto* fill = row->Add<Row>();
        fill->posText = MakeText(row, "Rank", "", {0, 0.5f}, {90, 0}, {160, 70}, 40, kInk, true);
        fill->Nametext = MakeText(row, "Name", "", {0.5f, 0.5f}, {-40, 0}, {560, 70}, 38, kInk);
        fill->PrizeText = MakeText(row, "Prize", "", {1, 0.5f}, {-120, 0}, {220, 70}, 40,
                                   engine::Color::Rgb(200, 140, 20), true);
        return row;
    };
}

template <typename Screen, typename Row>
void BuildLeaderboard(engine::Engine& e, const BoardKind& kind) {
    MakeCamera(e, 9.6f, engine::Color::Rgb(24, 28, 48));
    engine::Object* canvas = MakeCanvas(e, "Canvas");
    MakePanel(canvas, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"menu_background", {}, false});
    MakeText(canvas, "Title", kind.title, {0.5f, 1}, {0, -150}, {1000, 120}, 80, kTitle, true);
    float x = -340;
    for (const BoardKind& other : kBoards) {
        const std::string scene = other.scene;
        const std::string label = std::string(other.title).substr(0, std::string(other.title).find(' '));
        MakeButton(canvas, label, label, {0.5f, 1}, {x, -290}, {320, 110},
                   [&e, scene] { e.LoadScene(scene); }, "Open" + label,
                   {scene == kind.scene ? "button_green" : "button", {}});
        x += 340;
    }
    engine::Object* header =
        MakePanel(canvas, "Header", {0.5f, 1}, {0, -400}, {980, 70}, {"white", {0, 0, 0, 0.3f}});
    MakeText(header, "Rank", "Rank", {0, 0.5f}, {90, 0}, {160, 60}, 36, {1, 1, 1, 1}, true);
    MakeText(header, "Name", "Name", {0.5f, 0.5f}, {-40, 0}, {560, 60}, 36, {1, 1, 1, 1}, true);
    MakeText(header, "Prize", "Prize", {1, 0.5f}, {-120, 0}, {220, 60}, 36, {1, 1, 1, 1}, true);
    engine::Object* list =
        MakePanel(canvas, "List", {0.5f, 1}, {0, -990}, {1000, 1100}, {"white", {1, 1, 1, 0.06f}});
    list->Add<ScrollingList>();
    auto* screen = e.CreateObject("Leaderboard", canvas)->Add<Screen>();
    screen->StatName = kind.statistic;
    screen->tobespawnned = RowTemplate<Row>();
    screen->tospawniniside = list;
    screen->emptyText = kind.empty;
    screen->statusText =
        MakeText(canvas, "Status", "", {0.5f, 1}, {0, -560}, {960, 80}, 44, {1, 1, 1, 0.9f}, true);
    BackToMenu(canvas, {0, 300});
}

// ---- cash-out ----

using assets::kCashOutOffers;

// Builds a one-line entry box, with y counted from the parent's top edge. The text component
// starts out showing the placeholder, so the hint is there before anything is typed.
engine::InputField* MakeField(engine::Object* parent, const std::string& name, const std::string& placeholder,
                              float y) {
    engine::Object* box = MakePanel(parent, name, {0.5f, 1}, {0, y}, {840, 120}, {"white", {}});
    auto* field = box->Add<engine::InputField>();
    field->placeholder = placeholder;
    field->textComponent = MakeText(box, "Text", placeholder, {0.5f, 0.5f}, {0, 0}, {800, 100}, 42, kInk);
    field->textComponent->alignment = engine::Text::Align::Left;
    // Without wrapping, a long e-mail address stays on one line instead of breaking inside a box
    // only 120 high.
    field->textComponent->wrap = false;
    return field;
}

engine::Object* MakeMessagePanel(engine::Object* canvas, const std::string& name, const std::string& message,
                                 std::function<void()> ok, engine::Text** text = nullptr) {
    engine::Object* panel =
        MakePanel(canvas, name, {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"white", {0, 0, 0, 0.6f}});
    panel->Add<engine::ModalPanel>();
    engine::Object* box = MakePanel(panel, "Box", {0.5f, 0.5f}, {0, 0}, {900, 560}, {"panel", {}});
    engine::Text* t = MakeText(box, "Message", message, {0.5f, 0.5f}, {0, 90}, {820, 300}, 48, kInk, true);
    if (text) {
        *text = t;
    }
    if (ok) {
        MakeButton(box, "Ok", "OK", {0.5f, 0.5f}, {0, -170}, {360, 140}, std::move(ok), "Ok",
                   {"button_green", {}});
    }
    panel->SetActive(false);
    return panel;
}

// Builds what the two payment forms have in common. The address field goes back through the
// reference because each form type keeps it in a member of a different name. Submit gets no
// listener for a similar reason: the submitting methods are named differently, so BuildCashOut
// connects them.
template <typename Form>
Form* MakeForm(engine::Object* canvas, const std::string& name, const std::string& title,
               const std::string& addressName, const std::string& addressHint, engine::InputField*& address,
               engine::Object* chooser) {
    engine::Object* form = MakePanel(canvas, name, {0.5f, 0.5f}, {0, 0}, {960, 1040}, {"panel", {}});
    MakeText(form, "Title", title, {0.5f, 1}, {0, -90}, {900, 100}, 60, kInk, true);
    // The three fields sit at -230, -390 and -550. Steps of 160 with boxes 120 high leave gaps of
    // 40.
    address = MakeField(form, addressName, addressHint, -230);
    auto* f = form->Add<Form>();
    f->Name = MakeField(form, "Name", "Receiver's name", -390);
    f->Email = MakeField(form, "Email", "E-mail address", -550);
    MakeButton(form, "Submit", "Submit", {0.5f, 0}, {-200, 150}, {360, 150}, nullptr, "",
               {"button_green", {}});
    // Swaps the form for the choosing screen. It neither clears what was typed nor picks a step,
    // so the chooser is shown again without being reset.
    MakeButton(form, "Back", "Back", {0.5f, 0}, {200, 150}, {360, 150},
               [form, chooser] {
                   form->SetActive(false);
                   chooser->SetActive(true);
               },
               "Back", {"button", {}});
    return f;
}

void BuildCashOut(engine::Engine& e) {
    MakeCamera(e, 9.6f, engine::Color::Rgb(24, 28, 48));
    engine::Object* canvas = MakeCanvas(e, "Canvas");
    MakePanel(canvas, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"menu_background", {}, false});
    MakeText(canvas, "Title", "Cash out", {0.5f, 1}, {0, -150}, {1000, 120}, 90, kTitle, true);
    MakeText(canvas, "Balance", "", {0.5f, 1}, {0, -260}, {1000, 80}, 52, engine::Color::Rgb(255, 200, 60),
             true)
        ->object()
        .Add<CoinsLabel>();
    BackToMenu(canvas, {0, 300});
    // Messages have a canvas of their own, drawn over everything of the screen.
    engine::Object* messages = MakeCanvas(e, "Messages", 10);

    // The choosing steps (offers, then the payment service) share one screen, hidden while a form is up.
    engine::Object* choose =
        MakePanel(canvas, "Choose", {0.5f, 0.5f}, {0, 0}, {1080, 1300}, {"white", {0, 0, 0, 0}, false});
    engine::Object* offers =
        MakePanel(choose, "Offers", {0.5f, 0.5f}, {0, 0}, {960, 1200}, {"white", {0, 0, 0, 0}, false});
    MakeText(offers, "Hint", "Choose a payout", {0.5f, 1}, {0, -60}, {900, 80}, 50, {1, 1, 1, 1}, true);
    engine::Object* choice =
        MakePanel(choose, "ServiceChoice", {0.5f, 0.5f}, {0, 0}, {960, 900}, {"panel", {}});
    MakeText(choice, "Title", "Pay out with", {0.5f, 1}, {0, -100}, {900, 100}, 60, kInk, true);
    engine::Object* lessCoins =
        MakeMessagePanel(messages, "LessCoins", "You need more coins than the offer's price.", nullptr);
    engine::Button* lessOk = MakeButton(lessCoins->Child("Box"), "Ok", "OK", {0.5f, 0.5f}, {0, -170},
                                        {360, 140}, nullptr, "", {"button_green", {}});
    auto* lessClose = lessOk->object().Add<class close>();
    lessClose->window = lessCoins;
    lessOk->AddListener([lessClose] { lessClose->AdvanceClose(); }, "close.AdvanceClose");

    for (size_t i = 0; i < std::size(kCashOutOffers); ++i) {
        const float y = -200 - float(i) * 230;
        engine::Button* b = MakeButton(offers, "Offer" + std::to_string(i + 1), "", {0.5f, 1}, {0, y},
                                       {860, 200}, nullptr, "", {"button_green", {}});
        auto* redeem = b->object().Add<Redeem>();
        redeem->Payment = MakeText(&b->object(), "Payout", kCashOutOffers[i].payout, {0, 0.5f}, {220, 0},
                                   {380, 110}, 64, {1, 1, 1, 1}, true);
        redeem->priceText = MakeText(&b->object(), "Price", kCashOutOffers[i].price, {1, 0.5f}, {-220, 0},
                                     {380, 110}, 56, engine::Color::Rgb(255, 230, 140), true);
        redeem->selectPayout = choice;
        redeem->CoinsSelection = offers;
        redeem->LessCoinsError = lessCoins;
        b->AddListener([redeem] { redeem->redeemItem(); }, "Redeem.redeemItem");
    }

    engine::Object* detailsError =
        MakeMessagePanel(messages, "DetailsError", "Please fill in every field.", nullptr);
    {
        engine::Button* ok = MakeButton(detailsError->Child("Box"), "Ok", "OK", {0.5f, 0.5f}, {0, -170},
                                        {360, 140}, nullptr, "", {"button_green", {}});
        auto* c = ok->object().Add<class close>();
        c->window = detailsError;
        ok->AddListener([c] { c->AdvanceClose(); }, "close.AdvanceClose");
    }
    engine::Object* success = MakeMessagePanel(
        messages, "Success", "Your cash-out request was received. It is paid once it has been reviewed.",
        [&e] { e.LoadScene("MenuScene"); });
    engine::Text* refusedText = nullptr;
    engine::Object* refused = MakeMessagePanel(messages, "Refused", "", nullptr, &refusedText);
    {
        engine::Button* ok = MakeButton(refused->Child("Box"), "Ok", "OK", {0.5f, 0.5f}, {0, -170},
                                        {360, 140}, nullptr, "", {"button_green", {}});
        auto* c = ok->object().Add<class close>();
        c->window = refused;
        ok->AddListener([c] { c->AdvanceClose(); }, "close.AdvanceClose");
    }
    engine::Object* sending = MakeMessagePanel(messages, "Sending", "Sending the request...", nullptr);

    engine::InputField* paypalId = nullptr;
    auto* paypal =
        MakeForm<PaypalRedeem>(canvas, "PaypalForm", "PayPal", "PaypalId", "PayPal id", paypalId, choose);
    paypal->Paypal = paypalId;
    engine::InputField* number = nullptr;
    auto* paytm =
        MakeForm<PaytmRedeem>(canvas, "PaytmForm", "Paytm", "Number", "Paytm phone number", number, choose);
    paytm->Number = number;
    for (RedeemForm* f : {static_cast<RedeemForm*>(paypal), static_cast<RedeemForm*>(paytm)}) {
        f->detailserror = detailsError;
        f->sucess = success;
        f->refused = refused;
        f->refusedText = refusedText;
        f->sending = sending;
    }
    paypal->object().Child("Submit")->Get<engine::Button>()->AddListener([paypal] { paypal->Feedvalues(); },
                                                                         "PaypalRedeem.Feedvalues");
    paytm->object().Child("Submit")->Get<engine::Button>()->AddListener([paytm] { paytm->feedvalues(); },
                                                                        "PaytmRedeem.feedvalues");

    auto* selection = e.CreateObject("CashOut", canvas)->Add<redeemselection>();
    selection->thisscreen = choose;
    selection->Coins = offers;
    selection->Selection = choice;
    selection->Paypal = &paypal->object();
    selection->Paytm = &paytm->object();
    MakeButton(choice, "PayPal", "PayPal", {0.5f, 0.5f}, {0, 120}, {700, 170},
               [selection] { selection->selectPayPal(); }, "redeemselection.selectPayPal", {"button", {}});
    MakeButton(choice, "Paytm", "Paytm", {0.5f, 0.5f}, {0, -100}, {700, 170},
               [selection] { selection->selectPaytm(); }, "redeemselection.selectPaytm", {"button", {}});
    MakeButton(choice, "Back", "Back", {0.5f, 0}, {0, 110}, {360, 140},
               [selection] { selection->FirstOpen(); }, "redeemselection.FirstOpen", {"button_red", {}});
    // As the screen opens: the offers, no service chosen.
    selection->FirstOpen();
}

// ---- settings ----

void BuildSettings(engine::Engine& e) {
    MakeCamera(e, 9.6f, engine::Color::Rgb(24, 28, 48));
    e.CreateObject("Settings")->Add<QuitOnEscapeOrBack>();
    engine::Object* canvas = MakeCanvas(e, "Canvas");
    MakePanel(canvas, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"menu_background", {}, false});
    MakeText(canvas, "Title", "Settings", {0.5f, 1}, {0, -200}, {1000, 140}, 100, kTitle, true);
    auto* screen = canvas->Add<SettingsScreen>();
    engine::Button* sound =
        MakeButton(canvas, "Sound", "Sound: On", {0.5f, 0.5f}, {0, 420}, {820, 180},
                   [screen] { screen->ToggleSound(); }, "SettingsScreen.ToggleSound", {"button", {}});
    engine::Button* clear = MakeButton(canvas, "ClearSettings", "Clear stored settings", {0.5f, 0.5f},
                                       {0, 180}, {820, 180}, nullptr, "", {"button_red", {}});
    clear->object().Add<ClearPlayerPrefs>();
    clear->AddListener([screen] { screen->AskToClear(); }, "SettingsScreen.AskToClear");
    engine::Text* cleared = MakeText(canvas, "Cleared", "Stored settings cleared", {0.5f, 0.5f}, {0, 40},
                                     {900, 70}, 40, {0.8f, 1, 0.8f, 1});
    engine::Text* addresses =
        MakeText(canvas, "Addresses", "", {0.5f, 0.5f}, {0, -200}, {960, 260}, 38, {0.85f, 0.88f, 1, 0.95f});
    screen->soundLabel = sound->object().Child("Text");
    screen->addressText = &addresses->object();
    screen->clearedNotice = &cleared->object();
    BackToMenu(canvas, {0, 300});
    // Built last, so that it lies above every button of the screen.
    engine::Object* confirm =
        MakePanel(canvas, "ClearConfirm", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"white", {0, 0, 0, 0.6f}});
    confirm->Add<engine::ModalPanel>();
    engine::Object* box = MakePanel(confirm, "Box", {0.5f, 0.5f}, {0, 0}, {900, 560}, {"panel", {}});
    MakeText(box, "Message", "Clear every stored setting?", {0.5f, 0.5f}, {0, 150}, {820, 80}, 50, kInk,
             true);
    MakeText(box, "Detail", "Sound and ad choices go back to their defaults.", {0.5f, 0.5f}, {0, 60},
             {820, 60}, 34, kInk);
    MakeButton(box, "Clear", "Clear", {0.5f, 0.5f}, {-200, -140}, {340, 150},
               [screen] { screen->ClearStoredSettings(); }, "SettingsScreen.ClearStoredSettings",
               {"button_red", {}});
    MakeButton(box, "Cancel", "Cancel", {0.5f, 0.5f}, {200, -140}, {340, 150},
               [screen] { screen->CancelClear(); }, "SettingsScreen.CancelClear", {"button_green", {}});
    screen->clearConfirm = confirm;
}

// ---- results window ----

void BuildGameFinishWindow(engine::Engine& e) {
    MakeCamera(e, 9.6f, engine::Color::Rgb(24, 28, 48));
    engine::Object* canvas = MakeCanvas(e, "Canvas");
    MakePanel(canvas, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"menu_background", {}, false});
    engine::Object* window = MakePanel(canvas, "Window", {0.5f, 0.5f}, {0, 0}, {960, 1500}, {"panel", {}});
    MakeText(window, "Title", "Results", {0.5f, 1}, {0, -100}, {900, 120}, 80, kInk, true);
    // Placed outside the window, which is hidden at the end, so the controller's own object stays
    // active and can bring the window up.
    auto* c = e.CreateObject("GameFinishWindowController")->Add<GameFinishWindowController>();
    c->Window = window;
    // Fills five lists side by side: index i stands for the same slot in each, so every pass must
    // add exactly one entry to all of them. The slots stand at y = -290, -480, -670 and -860, with
    // gaps of 20 between heights of 170.
    for (int i = 0; i < 4; ++i) {
        engine::Object* slot = MakePanel(window, "Slot" + std::to_string(i + 1), {0.5f, 1},
                                         {0, -290 - i * 190.0f}, {880, 170}, {"white", {0, 0, 0, 0}, false});
        engine::Object* highlight = MakePanel(slot, "Highlight", {0.5f, 0.5f}, {0, 0}, {880, 170},
                                              {"white", {1, 0.85f, 0.3f, 0.5f}, false});
        // No slot is marked until the results are known; the controller reaches the highlight
        // through Backgrounds.
        highlight->SetActive(false);
        engine::Object* place = MakePanel(slot, "Place", {0, 0.5f}, {60, 0}, {90, 90}, {"coin", {}, false});
        MakeText(place, "Text", std::to_string(i + 1), {0.5f, 0.5f}, {0, 0}, {90, 90}, 48, kInk, true);
        engine::Object* avatar =
            MakePanel(slot, "Avatar", {0, 0.5f}, {190, 0}, {140, 140}, {"avatar_0", {}, false});
        engine::Text* name = MakeText(slot, "Name", "", {0, 0.5f}, {590, 0}, {580, 100}, 50, kInk, true);
        name->alignment = engine::Text::Align::Left;
        // AvatarsMain receives the whole slot, with name, place and highlight, so hiding an entry
        // removes the full line. The picture alone goes into AvatarsImage.
        c->AvatarsMain.push_back(slot);
        c->AvatarsImage.push_back(avatar->Get<engine::Image>());
        c->Names.push_back(name);
        c->Backgrounds.push_back(highlight);
        c->placeIndicators.push_back(place);
    }
    // Only the first two places have a badge, against four slots, so an index valid for Names can
    // be out of range for prizeText and PrizeMainObjects. Index 0 is the left, green badge at x =
    // -220, index 1 the right one at 220.
    for (int i = 0; i < 2; ++i) {
        engine::Object* badge =
            MakePanel(window, "Prize" + std::to_string(i + 1), {0.5f, 0}, {i == 0 ? -220.f : 220.f, 330},
                      {380, 150}, {i == 0 ? "button_green" : "button", {}, false});
        MakeText(badge, "Label", i == 0 ? "1st prize" : "2nd prize", {0.5f, 1}, {0, -35}, {360, 60}, 36,
                 {1, 1, 1, 1});
        c->prizeText.push_back(
            MakeText(badge, "Text", "0", {0.5f, 0}, {0, 45}, {360, 80}, 56, {1, 1, 1, 1}, true));
        c->PrizeMainObjects.push_back(badge);
    }
    MakeButton(window, "Close", "Close", {0.5f, 0}, {0, 130}, {420, 150}, [&e] { e.LoadScene("MenuScene"); },
               "Close", {"button_red", {}});
    // Hidden once it is complete, so the scene opens on the bare background until the window is
    // activated.
    window->SetActive(false);
}

}  // namespace

// Makes the scenes known by name; each is built only when its function runs, with the engine
// passed in at that time. The names are what LoadScene is called with, here and on the menu, so
// they have to be registered before a button leads to them.
void RegisterPlayerServiceScenes() {
    // The lambda ties together three things that must agree: the screen type, its row type and the
    // index in kBoards. The name given here must also match that entry's scene, or the board
    // buttons would ask for a scene that is not registered.
    engine::Engine::RegisterScene("DailyLeaderboard", [](engine::Engine& e) {
        BuildLeaderboard<GetLeaderBoard, FillValues>(e, kBoards[0]);
    });
    engine::Engine::RegisterScene("WeeklyLeaderboard", [](engine::Engine& e) {
        BuildLeaderboard<WeeklyGetLeaderBoard, WeeklyFillValues>(e, kBoards[1]);
    });
    engine::Engine::RegisterScene("MonthlyLeaderboard", [](engine::Engine& e) {
        BuildLeaderboard<MonthlyGetLeaderBoard, MonthlyFillValues>(e, kBoards[2]);
    });
    engine::Engine::RegisterScene("CashOut", BuildCashOut);
    engine::Engine::RegisterScene("Settings", BuildSettings);
    engine::Engine::RegisterScene("GameFinishWindow", BuildGameFinishWindow);
}

}  // namespace scenes
