// X-ray: the fixed-function transform, no mirror plane.

varying vec2 texCoord;

void main()
{
    setupLight0(gl_Vertex, gl_Normal, gl_BackMaterial.diffuse);
    texCoord = gl_MultiTexCoord0.xy;
    gl_Position = ftransform();
}
