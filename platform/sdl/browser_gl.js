// The WebGL calls the site's programs make differently from emscripten's own (linked with --js-library).
mergeInto(LibraryManager.library, {
  // Chromium answers checkFramebufferStatus only after a round trip to its GPU process, and SDL asks each
  // time its renderer is pointed at a texture: milliseconds of every frame spent waiting. SDL keeps one
  // framebuffer per texture size and attaches to it only target textures of that size and of one format,
  // so a framebuffer found complete stays complete: its first answer is kept.
  glCheckFramebufferStatus__deps: ['$GL'],
  glCheckFramebufferStatus: function(target) {
    const GL_FRAMEBUFFER = 0x8D40, GL_FRAMEBUFFER_COMPLETE = 0x8CD5;
    const bound = target === GL_FRAMEBUFFER ? GLctx.getParameter(GLctx.FRAMEBUFFER_BINDING) : null;
    if (!bound) return GLctx.checkFramebufferStatus(target);
    GL.tarot_complete ||= new WeakSet();
    if (GL.tarot_complete.has(bound)) return GL_FRAMEBUFFER_COMPLETE;
    const status = GLctx.checkFramebufferStatus(target);
    if (status === GL_FRAMEBUFFER_COMPLETE) GL.tarot_complete.add(bound);
    return status;
  },
  // The name SDL finds it by.
  emscripten_glCheckFramebufferStatus: 'glCheckFramebufferStatus',

  // SDL's renderer compiles its seventeen shaders as it starts, most of them for video formats it is never
  // given, and asks after each whether it compiled: every answer waits for the GPU process to compile it,
  // a fifth of the context's start-up. A shader that did not compile fails the link of each program made
  // with it, and SDL checks every link before it draws with the program; so a compile counts as done, and
  // the link says whether it was. Other questions are answered as emscripten's own function does.
  glGetShaderiv__deps: ['$GL'],
  glGetShaderiv: function(shader, pname, p) {
    const GL_COMPILE_STATUS = 0x8B81, GL_INFO_LOG_LENGTH = 0x8B84, GL_SHADER_SOURCE_LENGTH = 0x8B88;
    if (!p) return GL.recordError(0x501 /* GL_INVALID_VALUE */);
    let value;
    if (pname === GL_COMPILE_STATUS) {
      value = 1;
    } else if (pname === GL_INFO_LOG_LENGTH) {
      const log = GLctx.getShaderInfoLog(GL.shaders[shader]);
      value = log ? log.length + 1 : 0;  // with its terminating NUL, or 0 when empty
    } else if (pname === GL_SHADER_SOURCE_LENGTH) {
      const source = GLctx.getShaderSource(GL.shaders[shader]);
      value = source ? source.length + 1 : 0;
    } else {
      value = GLctx.getShaderParameter(GL.shaders[shader], pname);
    }
    {{{ makeSetValue('p', '0', 'value', 'i32') }}};
  },
  emscripten_glGetShaderiv: 'glGetShaderiv',
});
