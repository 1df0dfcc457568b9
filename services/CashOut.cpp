/*
 * Drives a cash-out from offer to answer. redeemItem checks the price against the balance and
 * keeps the choice in static strings; redeemselection opens a payout form, whose Submit joins that
 * choice with the player's entries and statistics into a body. Post sends it, and Answered shows
 * the outcome. An offer must therefore be picked before a form is submitted, and the shown balance
 * changes only from an accepted answer.
 */
#include "services/CashOut.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"
#include "platform/shell/ShellState.h"
#include "services/CashOutBody.h"

namespace {

void Show(engine::Object* o, bool on) {
    if (o) {
        o->SetActive(on);
    }
}

// The whole text must be the number: "1200" passes, while "1,200", "50 coins", empty text and a
// value too big for int64_t do not.
bool WholeNumber(const std::string& text, int64_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

Redeem::Redeem() {
    RegisterMethod("redeemItem", [this] { redeemItem(); });
}

void Redeem::OnCreate() {
    engine::Wiring::Require(*this, priceText, "priceText");
    engine::Wiring::Require(*this, Payment, "Payment");
    engine::Wiring::Require(*this, selectPayout, "selectPayout");
    engine::Wiring::Require(*this, CoinsSelection, "CoinsSelection");
    engine::Wiring::Require(*this, LessCoinsError, "LessCoinsError");
}

void Redeem::redeemItem() {
    if (!priceText || !Payment) {
        return;
    }
    int64_t price = 0;
    if (!WholeNumber(priceText->text, price)) {
        return;
    }
    // A price of 500 is refused at 500 coins and goes through at 501.
    if (price >= ShellState::Instance().profile.GetCoins()) {
        Show(LessCoinsError, true);
        return;
    }
    // Static, because the form that reads them in Submit is another component. The price stays
    // text, as the body takes it.
    selected_payout = Payment->text;
    selected_coins_cost = priceText->text;
    Show(selectPayout, true);
    Show(CoinsSelection, false);
}

RedeemForm::RedeemForm(const char* addressKey) : addressKey_(addressKey) {}

// sending and refusedText are not required here: Show skips a null object, and the text is tested
// before each use.
void RedeemForm::OnCreate() {
    engine::Wiring::Require(*this, Name, "Name");
    engine::Wiring::Require(*this, Email, "Email");
    engine::Wiring::Require(*this, detailserror, "detailserror");
    engine::Wiring::Require(*this, sucess, "sucess");
    engine::Wiring::Require(*this, refused, "refused");
}

// Shared by both forms: the derived class passes its own address field and the member that keeps
// the copy. An empty entry stops it before anything is copied or sent.
void RedeemForm::Submit(engine::InputField* addressField, std::string& addressCopy) {
    if (!addressField || !Name || !Email) {
        return;
    }
    const std::string address = addressField->text;
    const std::string name = Name->text;
    const std::string mail = Email->text;
    if (address.empty() || name.empty() || mail.empty()) {
        Show(detailserror, true);
        return;
    }
    // Clears what an earlier attempt left on screen, so that only this attempt's result shows.
    Show(detailserror, false);
    Show(refused, false);
    const ProfileStore& profile = ShellState::Instance().profile;
    addressCopy = address;
    r_name = name;
    email = mail;
    // Without a session id the shell's stored backend id names the player.
    username = link_.playerId().empty() ? ShellState::Instance().backendId : link_.playerId();
    displayname = profile.GetPlayerName();
    gamesplayed = std::to_string(profile.GetPlayedGamesCount());
    fourwins = std::to_string(profile.GetFourPlayerWins());
    twowins = std::to_string(profile.GetTwoPlayerWins());
    Body = CashOutBody({{"UserID", username},
                        {"Name", r_name},
                        {"Username", displayname},
                        {addressKey_, address},
                        {"EmailID", email},
                        {"Requested_Amount", Redeem::selected_payout},
                        {"Redeemed_Points", Redeem::selected_coins_cost},
                        {"GamesPlayed", gamesplayed},
                        {"4_Player_Wins", fourwins},
                        {"2_Player_Wins", twowins}});
    Post(Body);
}

void RedeemForm::Post(const std::string& body) {
    backendclient::PlayerServices* services = link_.services();
    if (!services || link_.local()) {
        // On this device's own profile nobody would ever review the request: the coins would only be lost.
        backendclient::Answer none{false, 0, {}, "", "", "no cash-out server"};
        // Goes first because, with status 0, Answered writes that the server did not answer; a
        // local profile then gets the truer message below. With no session at all, the first one
        // stays.
        Answered(none);
        if (refusedText && link_.local()) {
            refusedText->text = "Cash-out needs the game server: this profile is kept on this device only.";
        }
        return;
    }
    // Shown before the call because Answered hides it: in the other order, an answer given during
    // the call would leave it on screen.
    Show(sending, true);
    // Each submit is a request of its own; its key makes a resend by the transport count once.
    const std::string key = "cashout-" + link_.playerId() + "-" +
                            std::to_string(engine::Engine::Current().FrameCount()) + "-" +
                            std::to_string(++requests_);
    // The guard drops the answer if this form is destroyed meanwhile, since the handler holds a
    // bare this.
    services->CreateRedeem(body, key, link_.Guard([this](const backendclient::Answer& a) { Answered(a); }));
}

// Every outcome ends here, also the one Post makes up without a server, so the sending panel is
// always hidden again.
void RedeemForm::Answered(const backendclient::Answer& answer) {
    engine::Log::Info("Status Code: " + std::to_string(static_cast<int64_t>(answer.status)));
    Show(sending, false);
    if (answer.ok) {
        // The server took the coins when it accepted: its balance is the one to show.
        if (answer.body.contains("coins") && answer.body["coins"].is_number_integer()) {
            // Replaces the balance with the server's figure instead of subtracting the price here.
            // An answer without a whole number in "coins" leaves the balance alone.
            ShellState::Instance().profile.TakeBalanceFromBackend(answer.body["coins"].get<int64_t>());
        }
        Show(sucess, true);
        return;
    }
    engine::Log::Warning("Cash-out not accepted: " + answer.error);
    if (refusedText) {
        // The server's own message is preferred; a body that is no object, or has no such text,
        // falls back to the error.
        const std::string why =
            answer.body.is_object() && answer.body.contains("message") && answer.body["message"].is_string()
                ? answer.body["message"].get<std::string>()
                : answer.error;
        refusedText->text = answer.status == 0 ? "The cash-out server did not answer. Nothing was taken."
                                               : "Not accepted: " + why;
    }
    Show(refused, true);
}

void RedeemForm::DumpFields(nlohmann::json& out) const {
    out["Body"] = Body;
    out["requests"] = requests_;
}

PaypalRedeem::PaypalRedeem() : RedeemForm("Paypalid") {
    RegisterMethod("Feedvalues", [this] { Feedvalues(); });
}

PaytmRedeem::PaytmRedeem() : RedeemForm("Paytm Number") {
    RegisterMethod("feedvalues", [this] { feedvalues(); });
}

redeemselection::redeemselection() {
    RegisterMethod("FirstOpen", [this] { FirstOpen(); });
    RegisterMethod("selectPayPal", [this] { selectPayPal(); });
    RegisterMethod("selectPaytm", [this] { selectPaytm(); });
}

// Hides both forms as well, which the select methods rely on: each shows its own form and does not
// hide the other.
void redeemselection::FirstOpen() {
    Show(thisscreen, true);
    Show(Coins, true);
    Show(Paypal, false);
    Show(Paytm, false);
    Show(Selection, false);
}

void redeemselection::selectPayPal() {
    Show(Paypal, true);
    Show(thisscreen, false);
}

void redeemselection::selectPaytm() {
    Show(Paytm, true);
    Show(thisscreen, false);
}

close::close() {
    RegisterMethod("Onclick", [this] { Onclick(); });
    RegisterMethod("AdvanceClose", [this] { AdvanceClose(); });
    RegisterMethod("OpenWindow", [this] { OpenWindow(); });
}

void close::Onclick() {
    object().SetActive(false);
}

// The carrier is hidden even when no window is set; it then does the same as Onclick.
void close::AdvanceClose() {
    object().SetActive(false);
    Show(window, false);
}

void close::OpenWindow() {
    Show(window, true);
}
