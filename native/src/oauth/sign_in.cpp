#include "oauth/sign_in.h"

#include "lib/runtime.h"
#include "oauth/loopback.h"
#include "oauth/pkce.h"
#include "platform/opener.h"

namespace quillbee::oauth {

Result<SignInCode> sign_in_for_code(Runtime& runtime, const net::ServiceSettings& settings,
                                    int port, const std::string& label,
                                    const ConsentUrl& consent_url) {
  auto verifier = random_urlsafe(48);
  if (!verifier) return verifier.failure();
  auto state = random_urlsafe(16);
  if (!state) return state.failure();
  auto listener = open_sign_in_listener(port);
  if (!listener) return listener.failure();
  std::string redirect = listener->redirect_uri();
  std::string url = consent_url(pkce_challenge(*verifier), *state, redirect);
  // Leaving here closes the listener, so a new attempt can bind at once.
  // Starting the browser is a child process: it runs on the blocking pool.
  Status opened = runtime.block_on([&] {
    return settings.open_browser ? settings.open_browser(url) : platform::open_external_url(url);
  });
  if (!opened) return opened.failure();
  WaitTiming timing{settings.sign_in_deadline, settings.sign_in_poll,
                    settings.sign_in_receive_timeout};
  auto code = wait_for_callback(runtime, std::move(*listener), *state, label, timing);
  if (!code) return code.failure();
  return SignInCode{std::move(*code), std::move(*verifier), redirect};
}

}  // namespace quillbee::oauth
