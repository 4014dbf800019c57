/*
 * Default hooks, which leave request, reply and error as they are.
 */
#include "core/config/http_interceptor.h"

namespace zelvora {

void HttpInterceptor::onRequest(const HttpRequest&) {}

QCoro::Task<HttpReply> HttpInterceptor::onResponse(HttpRequest, HttpReply reply) {
  co_return reply;
}

QCoro::Task<HttpReply> HttpInterceptor::onError(HttpClient&, HttpRequest, HttpError error) {
  throw error;
  // Never reached, but it makes this a coroutine, so the error surfaces when the task is awaited.
  co_return HttpReply{};
}

}  // namespace zelvora
