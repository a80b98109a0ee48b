/*
 * Turns a JSON generate request into one HTTP call to the Claude API, and the answer into text
 * with token counts or a failure message for the user. Data runs from decode_generate_request
 * through send_generate, which builds headers and body, to read_reply for statuses below 400 or
 * claude_error_text for the others. Neither decoding nor sending compares the model with kModels;
 * is_supported_model is a separate call. Nothing is kept between requests.
 */
#include "ai/claude.h"

#include <limits>

#include "lib/decode_words.h"
#include "lib/utf8.h"
#include "net/crypto.h"
#include "net/http_client.h"

namespace quillbee::ai {
namespace {

// Usage figures are optional: a missing key, a negative number, a fraction or a non-number counts
// as 0, so odd usage data cannot fail a reply that has text.
std::uint64_t count_or_zero(const Json& usage, const char* key) {
  if (!usage.is_object()) return 0;
  auto it = usage.find(key);
  if (it == usage.end()) return 0;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  // The sign is tested before the cast, as -1 would otherwise become 18446744073709551615.
  if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(it->get<std::int64_t>());
  return 0;
}

}  // namespace

OrderedJson GenerateResult::to_json() const {
  OrderedJson j;
  j["text"] = text;
  j["model"] = model;
  j["inputTokens"] = input_tokens;
  j["outputTokens"] = output_tokens;
  return j;
}

// Wrong types are reported before missing fields: {"model": 5} fails on the number, although
// "system" and "prompt" are absent too. Unknown keys are ignored, and empty strings pass.
Result<GenerateRequest> decode_generate_request(const Json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct GenerateRequest"));
  GenerateRequest r;
  const char* text_fields[] = {"model", "system", "prompt"};
  std::string* targets[] = {&r.model, &r.system, &r.prompt};
  for (int i = 0; i < 3; ++i) {
    auto it = value.find(text_fields[i]);
    if (it == value.end()) continue;
    if (!it->is_string()) return fail(invalid_type(*it, "a string"));
    *targets[i] = it->get<std::string>();
  }
  // A null schema counts as none; whatever else is given goes into the request unchecked.
  if (auto it = value.find("schema"); it != value.end() && !it->is_null()) r.schema = *it;
  if (auto it = value.find("maxTokens"); it != value.end() && !it->is_null()) {
    if (it->is_number_unsigned()) {
      auto n = it->get<std::uint64_t>();
      // 4294967295 is the largest value accepted; without this test 4294967296 would be narrowed
      // to 0.
      if (n > std::numeric_limits<std::uint32_t>::max())
        return fail("invalid value: integer `" + std::to_string(n) + "`, expected u32");
      r.max_tokens = static_cast<std::uint32_t>(n);
    } else if (it->is_number_integer()) {
      // Parsed JSON holds non-negative integers as unsigned, so a number such as -1 ends up here,
      // while 1.5 or "100" falls to the type error below.
      return fail("invalid value: integer `" + std::to_string(it->get<std::int64_t>()) +
                  "`, expected u32");
    } else {
      return fail(invalid_type(*it, "u32"));
    }
  }
  for (int i = 0; i < 3; ++i)
    if (!value.contains(text_fields[i]))
      return fail(std::string("missing field `") + text_fields[i] + "`");
  return r;
}

bool is_supported_model(const std::string& model) {
  for (const char* m : kModels)
    if (model == m) return true;
  return false;
}

// Goes by position: reordering kModels changes which models qualify. Body and headers both ask
// here, so the "fallbacks" field and its beta header are sent together or not at all.
bool uses_server_fallback(const std::string& model) {
  return model == kModels[0] || model == kModels[1];
}

// The PDF, when there is one, comes before the prompt in the same user message, as base64 because
// JSON cannot carry raw bytes.
Json request_body(const GenerateRequest& request, const std::optional<std::string>& pdf) {
  Json content = Json::array();
  if (pdf) {
    content.push_back({{"type", "document"},
                       {"source",
                        {{"type", "base64"},
                         {"media_type", "application/pdf"},
                         {"data", net::base64(*pdf)}}}});
  }
  content.push_back({{"type", "text"}, {"text", request.prompt}});

  Json body = Json::object();
  if (uses_server_fallback(request.model)) body["fallbacks"] = "default";
  // The default replaces only an absent limit; an explicit 0 is sent as 0.
  body["max_tokens"] = request.max_tokens.value_or(kDefaultMaxTokens);
  body["messages"] = Json::array({Json{{"role", "user"}, {"content", std::move(content)}}});
  body["model"] = request.model;
  if (request.schema)
    body["output_config"] = {{"format", {{"type", "json_schema"}, {"schema", *request.schema}}}};
  body["system"] = request.system;
  body["thinking"] = {{"type", "adaptive"}};
  return body;
}

std::vector<std::pair<std::string, std::string>> request_headers(const std::string& key,
                                                                 const std::string& model) {
  std::vector<std::pair<std::string, std::string>> h = {
      {"x-api-key", key}, {"anthropic-version", kApiVersion}, {"content-type", "application/json"}};
  if (uses_server_fallback(model)) h.emplace_back("anthropic-beta", kFallbackBeta);
  return h;
}

// The stop reason is looked at first, so a reply cut off at the token limit fails even if it holds
// partial text.
Result<GenerateResult> read_reply(const Json& reply) {
  if (reply.is_object()) {
    auto stop = reply.find("stop_reason");
    if (stop != reply.end() && stop->is_string()) {
      if (*stop == "max_tokens") return fail(kCutOff);
      if (*stop == "refusal") return fail(kDeclined);
    }
  }
  GenerateResult r;
  if (reply.is_object()) {
    auto content = reply.find("content");
    if (content != reply.end() && content->is_array()) {
      // Text blocks are joined in order with no separator; blocks of other types, such as
      // thinking, are skipped.
      for (const Json& block : *content) {
        if (!block.is_object()) continue;
        auto type = block.find("type");
        auto text = block.find("text");
        if (type == block.end() || !type->is_string() || *type != "text") continue;
        if (text == block.end() || !text->is_string()) continue;
        r.text += text->get<std::string>();
      }
    }
    auto model = reply.find("model");
    if (model != reply.end() && model->is_string()) r.model = model->get<std::string>();
    auto usage = reply.find("usage");
    if (usage != reply.end()) {
      r.input_tokens = count_or_zero(*usage, "input_tokens");
      r.output_tokens = count_or_zero(*usage, "output_tokens");
    }
  }
  // Trimming serves only this test; the returned text keeps its outer whitespace. A reply that is
  // not an object also ends here.
  if (trim_unicode_whitespace(r.text).empty()) return fail(kEmpty);
  return r;
}

// The service's own message is shown only for 403, 404 and statuses without a fixed text: 529
// reads as temporarily unavailable, 400 as "Claude API error 400: " plus the message.
std::string claude_error_text(long status, const std::string& message) {
  switch (status) {
    case 401: return "The Claude API key was rejected. Check it in Settings › AI.";
    case 403: return "Your API key doesn’t have access to this model. (" + message + ")";
    case 404: return "Model not found. (" + message + ")";
    case 413: return "That material is too large to send in one request.";
    case 429: return "The Claude API rate limit was reached. Wait a minute and try again.";
    default: break;
  }
  if (status >= 500 && status <= 599)
    return "The Claude API is temporarily unavailable. Try again shortly.";
  return "Claude API error " + std::to_string(status) + ": " + message;
}

Result<GenerateResult> send_generate(const GenerateRequest& request,
                                     const std::optional<std::string>& pdf,
                                     const std::string& key, const net::ServiceSettings& settings) {
  net::HttpClient client;
  if (!client.valid()) return fail("The HTTP client could not be created.");
  net::HttpRequest http;
  http.method = "POST";
  http.url = settings.ai_messages_url;
  http.headers = request_headers(key, request.model);
  // Invalid UTF-8 in the prompt is replaced, since a strict dump would throw.
  http.body = request_body(request, pdf).dump(-1, ' ', false, Json::error_handler_t::replace);
  http.timeout = settings.ai_timeout;

  net::HttpOutcome outcome = client.send(http);
  // Transport failures return here, before the response is dereferenced.
  if (!outcome.ok()) {
    if (outcome.error.kind == net::HttpErrorKind::kTimeout) return fail(kTimedOut);
    if (outcome.error.kind == net::HttpErrorKind::kConnect) return fail(kUnreachable);
    return fail(kRequestFailed);
  }
  const long status = outcome.response->status;
  Json reply = Json::parse(outcome.response->body, nullptr, /*allow_exceptions=*/false);
  // Comes before the status is judged, so a 502 with an HTML page gives this text, not the one for
  // server errors.
  if (reply.is_discarded())
    return fail("Unexpected response from the Claude API (HTTP " + std::to_string(status) + ").");
  if (status < 400) return read_reply(reply);
  std::string message = "unknown error";
  if (const Json* m = reply.is_object() ? &reply : nullptr) {
    auto e = m->find("error");
    if (e != m->end() && e->is_object()) {
      auto msg = e->find("message");
      if (msg != e->end() && msg->is_string()) message = msg->get<std::string>();
    }
  }
  return fail(claude_error_text(status, message));
}

}  // namespace quillbee::ai
