// Where the connected services live and how long they are waited for. The
// addresses are the providers' own https endpoints; an environment override
// (QUILLBEE_GOOGLE_OAUTH_BASE, QUILLBEE_GOOGLE_API_BASE,
// QUILLBEE_SPOTIFY_ACCOUNTS_BASE, QUILLBEE_SPOTIFY_API_BASE,
// QUILLBEE_AI_API_BASE) is taken only when it is https or an
// http://127.0.0.1: address, which is how the test stand-ins are reached.
// Tests may also replace the whole set in process, with short waits.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "lib/result.h"

namespace quillbee::net {

using Millis = std::chrono::milliseconds;

struct ServiceSettings {
  // Google
  std::string google_consent_url = "https://accounts.google.com/o/oauth2/v2/auth";
  std::string google_token_url = "https://oauth2.googleapis.com/token";
  std::string google_calendar_base = "https://www.googleapis.com/calendar/v3";
  std::string google_scope = "https://www.googleapis.com/auth/calendar.app.created";
  int google_port = 43822;
  Millis google_timeout{30000};
  Millis google_first_backoff{800};

  // Spotify
  std::string spotify_authorize_url = "https://accounts.spotify.com/authorize";
  std::string spotify_token_url = "https://accounts.spotify.com/api/token";
  std::string spotify_api_base = "https://api.spotify.com";
  int spotify_port = 43821;
  Millis spotify_token_timeout{30000};
  Millis spotify_page_timeout{20000};

  // The local Spotify client: launch wait and the pause before reading back
  Millis spotify_launch_poll{250};
  int spotify_launch_polls = 40;
  Millis spotify_launch_settle{1200};
  Millis spotify_action_pause{250};

  // AI provider
  std::string ai_messages_url = "https://api.anthropic.com/v1/messages";
  Millis ai_timeout{600000};

  // The loopback sign-in wait
  Millis sign_in_deadline{180000};
  Millis sign_in_poll{200};
  Millis sign_in_receive_timeout{5000};

  // Shows a consent page in the user's browser.
  std::function<Status(const std::string& url)> open_browser;
};

// Reads the overrides from the given lookup (the process environment by default).
ServiceSettings settings_from_environment(
    const std::function<std::optional<std::string>(const char*)>& getenv_fn = {});

// The settings in force: a copy, safe to use from any thread.
ServiceSettings service_settings();
void set_service_settings(ServiceSettings s);
// Back to the environment's settings.
void reset_service_settings();

// An override base address with its trailing "/" removed, when acceptable.
std::optional<std::string> accepted_base(const std::string& text);

}  // namespace quillbee::net
