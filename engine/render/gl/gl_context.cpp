/*
 * Opens an EGL display without any window system, creates an OpenGL context on it and hands it
 * back already current on the calling thread. create_headless goes step by step and, on failure,
 * returns null with the reason in the optional string. The two string queries read whichever
 * context is current, so make_current comes first when several exist.
 */
#include "engine/render/gl/gl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace eng {

namespace {
void set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
}
}  // namespace

std::unique_ptr<GlContext> GlContext::create_headless(std::string* error) {
  auto get_platform_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_platform_display) {
    set_error(error, "EGL has no eglGetPlatformDisplayEXT");
    return nullptr;
  }
  EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    set_error(error, "no surfaceless EGL display");
    return nullptr;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    set_error(error, "eglInitialize failed");
    return nullptr;
  }
  // EGL starts out on OpenGL ES for each thread; without this call eglCreateContext would be asked
  // for an ES context.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    eglTerminate(display);
    set_error(error, "EGL cannot bind the OpenGL API");
    return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    eglTerminate(display);
    set_error(error, "eglCreateContext failed: 0x" + std::to_string(eglGetError()));
    return nullptr;
  }
  auto ctx = std::unique_ptr<GlContext>(new GlContext());
  ctx->_display = display;
  ctx->_context = context;
  // ctx already owns the handles, so returning null here destroys the context through the
  // destructor.
  if (!ctx->make_current()) {
    set_error(error, "eglMakeCurrent failed");
    return nullptr;
  }
  return ctx;
}

GlContext::~GlContext() {
  if (!_display) return;
  // EGL puts off destroying a context that is still current, so it is released first.
  eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (_context) eglDestroyContext(_display, _context);
  // The display stays initialised: every headless context of the process shares it.
}

bool GlContext::make_current() {
  return eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(_context)) == EGL_TRUE;
}

std::string GlContext::renderer_name() const {
  const GLubyte* s = glGetString(GL_RENDERER);
  // glGetString returns null on an error, and building a std::string from null is undefined.
  return s ? reinterpret_cast<const char*>(s) : "";
}

std::string GlContext::version() const {
  const GLubyte* s = glGetString(GL_VERSION);
  return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace eng
