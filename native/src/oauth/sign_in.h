// The steps every connect command shares: PKCE values, the loopback
// listener, the consent page in the browser and the wait for its callback.
#pragma once
#include <functional>
#include <string>

#include "lib/result.h"
#include "net/service_settings.h"

namespace quillbee {
class Runtime;
}

namespace quillbee::oauth {

struct SignInCode {
  std::string code;
  std::string verifier;
  std::string redirect_uri;
};

// consent_url(challenge, state, redirect_uri) builds the provider's page address.
using ConsentUrl =
    std::function<std::string(const std::string&, const std::string&, const std::string&)>;

Result<SignInCode> sign_in_for_code(Runtime& runtime, const net::ServiceSettings& settings,
                                    int port, const std::string& label,
                                    const ConsentUrl& consent_url);

}  // namespace quillbee::oauth
