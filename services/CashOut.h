#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "services/BackendLink.h"

namespace engine {
class Object;
class Text;
class InputField;
}  // namespace engine

// The cash-out screens: an offer list, the payment-service choice, one form per service, and a success panel
// shown once the server has accepted the request (it takes the coins then, and holds them until the operator
// pays or refuses). A refused or failed request shows what went wrong and leaves the balance.

// One offer button: a payout for a price in coins.
class Redeem : public engine::Component {
public:
    static inline std::string selected_payout;
    static inline std::string selected_coins_cost;

    engine::Text* priceText = nullptr;
    engine::Text* Payment = nullptr;
    engine::Object* selectPayout = nullptr;
    engine::Object* CoinsSelection = nullptr;
    engine::Object* LessCoinsError = nullptr;

    Redeem();
    // The balance must be strictly greater than the price.
    void redeemItem();
    const char* TypeName() const override { return "Redeem"; }

protected:
    void OnCreate() override;
};

// A payout form; PayPal and Paytm differ in the address field and its key.
class RedeemForm : public engine::Component {
public:
    engine::InputField* Name = nullptr;
    engine::InputField* Email = nullptr;
    engine::Object* detailserror = nullptr;
    engine::Object* sucess = nullptr;
    engine::Object* refused = nullptr;    // what went wrong, when the server did not accept
    engine::Text* refusedText = nullptr;  // its message
    engine::Object* sending = nullptr;    // shown while the request is on its way

    std::string r_name, email, username, displayname, gamesplayed, fourwins, twowins;
    std::string Body;  // the request text last sent

    // The request: base address + "/createredeem", the body, answered by logging "Status Code: N".
    void Post(const std::string& body);
    void DumpFields(nlohmann::json& out) const override;

protected:
    RedeemForm(const char* addressKey);
    void OnCreate() override;
    void Submit(engine::InputField* addressField, std::string& addressCopy);

private:
    void Answered(const backendclient::Answer& answer);

    const char* addressKey_;
    BackendLink link_;
    int requests_ = 0;
};

class PaypalRedeem : public RedeemForm {
public:
    engine::InputField* Paypal = nullptr;
    std::string Paypalid;

    PaypalRedeem();
    void Feedvalues() { Submit(Paypal, Paypalid); }
    const char* TypeName() const override { return "PaypalRedeem"; }
};

class PaytmRedeem : public RedeemForm {
public:
    engine::InputField* Number = nullptr;
    std::string paytmnumber;

    PaytmRedeem();
    void feedvalues() { Submit(Number, paytmnumber); }
    const char* TypeName() const override { return "PaytmRedeem"; }
};

// The payment-service choice.
class redeemselection : public engine::Component {
public:
    engine::Object* thisscreen = nullptr;
    engine::Object* Coins = nullptr;
    engine::Object* Paypal = nullptr;
    engine::Object* Paytm = nullptr;
    engine::Object* Selection = nullptr;

    redeemselection();
    void FirstOpen();
    void selectPayPal();
    void selectPaytm();
    const char* TypeName() const override { return "redeemselection"; }
};

// Hides the object that carries it, or also `window`; or shows `window`.
class close : public engine::Component {
public:
    engine::Object* window = nullptr;

    close();
    void Onclick();
    void AdvanceClose();
    void OpenWindow();
    const char* TypeName() const override { return "close"; }
};
