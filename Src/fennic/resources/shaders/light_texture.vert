// Light image: the fixed-function transform, no mirror plane; back faces in
// the secondary colour.

varying vec2 texCoord;
varying vec3 objectNormal;
varying vec4 vertexColor;

void main()
{
    setupLight0(gl_Vertex, gl_Normal, gl_SecondaryColor);
    texCoord = gl_MultiTexCoord0.xy;
    objectNormal = gl_Normal;
    vertexColor = surfaceColor(gl_Color);
    gl_Position = ftransform();
}
