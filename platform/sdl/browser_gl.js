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
});
